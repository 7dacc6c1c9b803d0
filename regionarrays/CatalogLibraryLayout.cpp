// The catalog library's image is found from one of its exported functions on Linux: the loaded
// object whose segments hold that function's address, whose notes are then searched. The DLL is found
// by its name, the name the arrays library imports it by, and its section table searched.
#include "CatalogLibraryLayout.h"

#include <cstdint>
#include <cstring>

#include <regioncatalog/regioncatalog.h>

#include "ModelLayout.h"

#ifdef _WIN32
#  include <windows.h>
#else
#  include <link.h>
#endif

namespace Kvr {
namespace RegionArrays {

using DataInterfaces::ModelLayout;
using DataInterfaces::ModelLayoutNote;

namespace {

constexpr ModelLayoutNote kThisLayout = ModelLayout::Note();

bool IsThisLayout(const unsigned char* bytes, std::size_t size) {
    return size >= sizeof kThisLayout && std::memcmp(bytes, &kThisLayout, sizeof kThisLayout) == 0;
}

}  // namespace

#ifdef _WIN32

bool CatalogLibraryHasThisLayout() {
    const HMODULE library = GetModuleHandleW(L"regioncatalog.dll");
    if (library == nullptr) return false;
    const auto* const image = reinterpret_cast<const unsigned char*>(library);
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, image, sizeof dos);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE) return false;
    IMAGE_NT_HEADERS64 headers;
    std::memcpy(&headers, image + dos.e_lfanew, sizeof headers);
    if (headers.Signature != IMAGE_NT_SIGNATURE) return false;
    const unsigned char* section =
        image + dos.e_lfanew + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) + headers.FileHeader.SizeOfOptionalHeader;
    for (unsigned k = 0; k < headers.FileHeader.NumberOfSections; ++k, section += sizeof(IMAGE_SECTION_HEADER)) {
        IMAGE_SECTION_HEADER header;
        std::memcpy(&header, section, sizeof header);
        if (std::memcmp(header.Name, DataInterfaces::kModelLayoutSection, IMAGE_SIZEOF_SHORT_NAME) == 0)
            return IsThisLayout(image + header.VirtualAddress, header.Misc.VirtualSize);
    }
    return false;
}

#else

namespace {

struct Search {
    std::uintptr_t address;  // of a function of the catalog library
    bool found;
};

// The notes of one segment, each a header, a name and a description, both padded to four bytes.
bool SegmentHoldsThisLayout(const unsigned char* notes, std::size_t size) {
    const auto padded = [](std::size_t bytes) { return (bytes + 3) & ~std::size_t{3}; };
    std::size_t at = 0;
    while (at + 3 * sizeof(std::uint32_t) <= size) {
        std::uint32_t header[3];
        std::memcpy(header, notes + at, sizeof header);
        const std::size_t length = sizeof header + padded(header[0]) + padded(header[1]);
        if (length > size - at) return false;
        if (IsThisLayout(notes + at, length)) return true;
        at += length;
    }
    return false;
}

int SearchObject(dl_phdr_info* object, std::size_t, void* data) {
    Search& search = *static_cast<Search*>(data);
    bool holds = false;
    for (unsigned k = 0; k < object->dlpi_phnum; ++k) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[k];
        const std::uintptr_t start = object->dlpi_addr + segment.p_vaddr;
        holds |= segment.p_type == PT_LOAD && search.address - start < segment.p_memsz;
    }
    if (!holds) return 0;
    for (unsigned k = 0; k < object->dlpi_phnum; ++k) {
        const ElfW(Phdr)& segment = object->dlpi_phdr[k];
        if (segment.p_type != PT_NOTE) continue;
        const auto* notes = reinterpret_cast<const unsigned char*>(object->dlpi_addr + segment.p_vaddr);
        search.found |= SegmentHoldsThisLayout(notes, segment.p_memsz);
    }
    return 1;
}

}  // namespace

bool CatalogLibraryHasThisLayout() {
    Search search{reinterpret_cast<std::uintptr_t>(&CKRC_CreateRegionCatalog), false};
    dl_iterate_phdr(SearchObject, &search);
    return search.found;
}

#endif

}  // namespace RegionArrays
}  // namespace Kvr
