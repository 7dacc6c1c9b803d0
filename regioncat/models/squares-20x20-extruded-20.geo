// A large model for timing regioncat by hand (Gmsh takes about 100 s to build it): 20 × 20 unit
// squares fragmented into one conforming sheet, then extruded layer by layer 20 times into
// 8,000 boxes. 68,921 entities: 9,261 points, 26,460 curves, 25,200 surfaces, 8,000 volumes.
SetFactory("OpenCASCADE");
n = 20;
layers = 20;
For i In {0 : n - 1}
    For j In {0 : n - 1}
        Rectangle(i * n + j + 1) = {i, j, 0, 1, 1};
    EndFor
EndFor
BooleanFragments{ Surface{1 : n * n}; Delete; }{}
For k In {1 : layers}
    // The top of the last layer: the surfaces in the plane z = k - 1.
    top() = Surface In BoundingBox{-0.5, -0.5, k - 1.5, n + 0.5, n + 0.5, k - 0.5};
    Extrude {0, 0, 1} { Surface{top()}; }
EndFor
