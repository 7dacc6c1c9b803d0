// Everything a module needs to use the library through its C++ interfaces.
#pragma once

#include "InterfaceQuery.h"
#include "MeshInterfaces.h"
#include "RegionExceptions.h"
#include "RegionInterfaces.h"
#include "RegionIterator.h"
