/// \file
/// Everything a module needs to use the library through its C++ interfaces.
#pragma once

#include <regioncatalog/InterfaceQuery.h>
#include <regioncatalog/MeshInterfaces.h>
#include <regioncatalog/RegionExceptions.h>
#include <regioncatalog/RegionInterfaces.h>
#include <regioncatalog/RegionIterator.h>
