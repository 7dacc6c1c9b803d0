"""regioncatalog: an in-memory catalog of mesh regions, from Python.

Each region has an integer id and a topological dimension and is linked to the regions that bound
it. Build a catalog from a Tree of nodes, from arrays in one step, or from a model file read by
Gmsh; read it region by region, or whole as numpy arrays, or as a networkx graph.

    Catalog            the catalog: len, iteration in catalog order, lookup by id
    Catalog.from_arrays  build and import compressed-row arrays in one step
    Region             one region: id, dimension, name, bounds, bounded_by, data
    Tree, Node         a tree of mesh regions to import
    CatalogArrays      what Catalog.arrays() answers: the whole catalog as numpy arrays
    from_gmsh          the catalog of a model file, read by Gmsh's Python module in a child process
    from_gmsh_model    the catalog of the model the caller's Gmsh holds
    GmshEntity, PhysicalGroup, GmshError   the data of regions read from Gmsh; its failures

Every call holds the GIL throughout, so Python threads take turns on each catalog and tree.
"""

from ._core import Catalog, CatalogArrays, Node, Region, RegionIterator, Tree
from ._gmsh import GmshEntity, GmshError, PhysicalGroup, from_gmsh, from_gmsh_model

__all__ = [
    "Catalog",
    "CatalogArrays",
    "GmshEntity",
    "GmshError",
    "Node",
    "PhysicalGroup",
    "Region",
    "RegionIterator",
    "Tree",
    "from_gmsh",
    "from_gmsh_model",
]
