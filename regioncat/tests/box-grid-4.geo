// 4 × 4 × 4 unit boxes fragmented into one conforming grid, sharing their faces: 729 entities.
SetFactory("OpenCASCADE");
n = 4;
For i In {0 : n - 1}
    For j In {0 : n - 1}
        For k In {0 : n - 1}
            Box(1 + i + n * (j + n * k)) = {i, j, k, 1, 1, 1};
        EndFor
    EndFor
EndFor
BooleanFragments{ Volume{1 : n * n * n}; Delete; }{}
