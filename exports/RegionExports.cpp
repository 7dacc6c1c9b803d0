// Exported forwarders to regions, region infos and region iterators.
#include "Bedrock.h"
#include "HandleCasts.h"
#include "InterfaceQuery.h"

using namespace Kvr::DataInterfaces;
using Kvr::SupportedInterface::InterfaceIdOf;
using Kvr::SupportedInterface::QueryInterface;
using Kvr::SupportedInterface::UnknownInterface;

int64_t IRegion_Id(RegionHandle region) { return AsRegion(region)->Id(); }

uint64_t IRegion_Dimension(RegionHandle region) { return AsRegion(region)->Dimension(); }

RegionInfoHandle IRegion_GetRegionInfo(RegionHandle region) {
    return region ? ToHandle(QueryInterface<IRegionInfo>(AsRegion(region))) : nullptr;
}

ResultCatalogHandle IRegion_GetResultCatalog(RegionHandle region) {
    return region ? ToHandle(QueryInterface<IResultCatalog>(AsRegion(region))) : nullptr;
}

RegionIteratorHandle IRegion_GetBounds(RegionHandle region) {
    IRegionInfo* info = QueryInterface<IRegionInfo>(AsRegion(region));
    if (info == nullptr) throw UnknownInterface(InterfaceIdOf<IRegionInfo>());
    return ToHandle(info->GetBoundingRegions());
}

RegionIteratorHandle IRegionInfo_GetBoundingRegions(RegionInfoHandle info) {
    return ToHandle(AsInfo(info)->GetBoundingRegions());
}

wchar_t* IRegionInfo_GetName(RegionInfoHandle info) {
    const Kvr::Bedrock::String name(AsInfo(info)->GetName());
    return Kvr::ATL::CComBSTR(name).Detach();
}

#if !defined(_WIN32)
// The second exported name of IRegionInfo_GetName (on Windows, the module-definition file).
extern "C" RC_EXPORT wchar_t* IRegionInfo_GetDisplayName(RegionInfoHandle info) __attribute__((alias("IRegionInfo_GetName")));
#endif

bool IRegionIterator_Next(RegionIteratorHandle iterator) { return AsIterator(iterator)->Next(1); }

void IRegionIterator_Reset(RegionIteratorHandle iterator) { AsIterator(iterator)->Reset(); }

size_t IRegionIterator_Count(RegionIteratorHandle iterator) { return AsIterator(iterator)->Count(); }

RegionHandle IRegionIterator_Current(RegionIteratorHandle iterator) { return ToHandle(AsIterator(iterator)->Current()); }
