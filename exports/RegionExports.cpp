// Exported forwarders to regions, region infos and region iterators.
#include <regioncatalog/Bedrock.h>
#include <regioncatalog/InterfaceQuery.h>
#include <regioncatalog/RegionExceptions.h>

#include "HandleCasts.h"
#include "Region.h"

using namespace Kvr::Companions;
using namespace Kvr::DataInterfaces;
using Kvr::SupportedInterface::QueryInterface;

int64_t IRegion_Id(RegionHandle region) { return region ? AsRegion(region)->Id() : 0; }

uint64_t IRegion_Dimension(RegionHandle region) { return region ? AsRegion(region)->Dimension() : 0; }

RegionInfoHandle IRegion_GetRegionInfo(RegionHandle region) {
    return region ? ToHandle(RegionInfoOf(AsRegion(region))) : nullptr;
}

ResultCatalogHandle IRegion_GetResultCatalog(RegionHandle region) {
    return region ? ToHandle(QueryInterface<IResultCatalog>(AsRegion(region))) : nullptr;
}

RegionIteratorHandle IRegion_GetBounds(RegionHandle region) { return ToHandle(BoundingRegionsOf(AsRegion(region))); }

RegionIteratorHandle IRegionInfo_GetBoundingRegions(RegionInfoHandle info) {
    return info ? ToHandle(AsInfo(info)->GetBoundingRegions()) : nullptr;
}

wchar_t* IRegionInfo_GetName(RegionInfoHandle info) {
    if (info == nullptr) return nullptr;
    const Kvr::Bedrock::String name(AsInfo(info)->GetName());
    return Kvr::ATL::CComBSTR(name).Detach();
}

#if !defined(_WIN32)
// The second exported name of IRegionInfo_GetName (on Windows, the module-definition file).
extern "C" RC_EXPORT wchar_t* IRegionInfo_GetDisplayName(RegionInfoHandle info)
    __attribute__((alias("IRegionInfo_GetName")));
#endif

bool IRegionIterator_Next(RegionIteratorHandle iterator) { return iterator && AsIterator(iterator)->Next(1); }

void IRegionIterator_Reset(RegionIteratorHandle iterator) {
    if (iterator != nullptr) AsIterator(iterator)->Reset();
}

size_t IRegionIterator_Count(RegionIteratorHandle iterator) { return iterator ? AsIterator(iterator)->Count() : 0; }

// No iterator stands on no region: the same answer as an iterator at its end, never a null region.
RegionHandle IRegionIterator_Current(RegionIteratorHandle iterator) {
    if (iterator == nullptr) throw badRegionException();
    return ToHandle(AsIterator(iterator)->Current());
}
