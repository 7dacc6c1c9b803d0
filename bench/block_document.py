"""Writes the catalog document of a block of n x n x n cells, for measuring how documents are read:
every vertex, edge, face and cell of the block a region on the (2n + 1)^3 lattice, those with odd
coordinates in k axes of dimension k, bounded by their two neighbours along each of those axes (as
bench/document_bench.cpp makes it). 64 cells a side make 2,146,689 regions, about 200 MB.

    python3 bench/block_document.py CELLS PATH"""

import sys


def write_block(cells, out):
    side = 2 * cells + 1
    out.write('{"file": "block", "regions": [\n')
    first = True
    for i in range(side):
        for j in range(side):
            for k in range(side):
                at = (i, j, k)
                bounding = []
                for axis in range(3):
                    if at[axis] % 2:
                        for step in (-1, 1):
                            near = list(at)
                            near[axis] += step
                            bounding.append((near[0] * side + near[1]) * side + near[2] + 1)
                region_id = (i * side + j) * side + k + 1
                out.write(
                    ("" if first else ",\n")
                    + f'{{"id": {region_id}, "dimension": {len(bounding) // 2}, '
                    + f'"boundingRegions": [{", ".join(map(str, bounding))}]}}'
                )
                first = False
    out.write("\n]}\n")


if __name__ == "__main__":
    with open(sys.argv[2], "w", encoding="utf-8") as document:
        write_block(int(sys.argv[1]), document)
