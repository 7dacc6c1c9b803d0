"""regioncatalog: an in-memory catalog of mesh regions, from Python.

Each region has an integer id and a topological dimension and is linked to the regions that bound
it. Build a catalog from a Tree of nodes, from arrays in one step, or from a model file read by
Gmsh; read it region by region, or whole as numpy arrays, or as a networkx graph.

    Catalog            the catalog: len, iteration in catalog order, lookup by id
    Catalog.from_arrays  build and import compressed-row arrays in one step
    Catalog.to_json, Catalog.from_json  the catalog as a catalog document, the JSON regioncat reads
    Catalog.diff, diff_files   what changed between two catalogs or files: a CatalogDiff of RegionChanges
    Region             one region: id, dimension, name, bounding_regions, bounded_regions, data
    Tree, Node         a tree of mesh regions to import
    CatalogArrays      what Catalog.arrays() answers: the whole catalog as numpy arrays
    from_gmsh          the catalog of a model file, read by Gmsh's Python module in a child process
    from_gmsh_model    the catalog of the model the caller's Gmsh holds
    GmshEntity, PhysicalGroup, GmshError   the data of regions read from Gmsh; its failures

Ids are whatever operator.index accepts: Python and numpy integers alike.
Every call holds the GIL throughout, so Python threads take turns on each catalog and tree.
"""

from ._catalog import Catalog
from ._diff import CatalogDiff, RegionChange, diff_files
from ._core import CatalogArrays, Node, Region, RegionIterator, Tree, __version__
from ._gmsh import GmshEntity, GmshError, PhysicalGroup, from_gmsh, from_gmsh_model

__all__ = [
    "Catalog",
    "CatalogArrays",
    "CatalogDiff",
    "GmshEntity",
    "GmshError",
    "Node",
    "PhysicalGroup",
    "Region",
    "RegionChange",
    "RegionIterator",
    "Tree",
    "__version__",
    "diff_files",
    "from_gmsh",
    "from_gmsh_model",
]
