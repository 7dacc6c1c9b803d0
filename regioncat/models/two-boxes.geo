// Two unit boxes side by side, fragmented so that they share the face between them: 2 volumes,
// 11 surfaces, 20 curves, 12 points. The shipped model of regioncat.
SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 1, 1, 1};
Box(2) = {1, 0, 0, 1, 1, 1};
BooleanFragments{ Volume{1}; Delete; }{ Volume{2}; Delete; }

Physical Volume("left box") = {1};
Physical Volume("right box") = {2};
Physical Surface("shared face") = {Surface In BoundingBox{0.9, -0.1, -0.1, 1.1, 1.1, 1.1}};
