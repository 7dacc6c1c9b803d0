# A large model made in a fraction of a second: the entities of n × n × n unit boxes sharing faces,
# as a Gmsh mesh file with no mesh (its $Entities section alone). n = 20 gives 68,921 entities, as many
# as the extruded squares of regioncat/models, which Gmsh needs about 100 s to build.
import itertools


def write_box_grid(path, n):
    """Writes the grid; surfaces of the plane z = 0 form the physical group "floor", the box at the
    origin the group "corner"."""
    corners = n + 1

    def point(i, j, k):
        return 1 + i + corners * (j + corners * k)

    def grid(extent):
        return itertools.product(range(extent[0]), range(extent[1]), range(extent[2]))

    def shifted(cell, axis):
        moved = list(cell)
        moved[axis] += 1
        return tuple(moved)

    # Curves along each axis, surfaces normal to each axis, keyed by axis and lowest corner.
    curves = {}
    for axis in range(3):
        extent = [corners] * 3
        extent[axis] = n
        for k, j, i in grid(extent[::-1]):
            curves[(axis, (i, j, k))] = len(curves) + 1
    surfaces = {}
    for normal in range(3):
        extent = [n] * 3
        extent[normal] = corners
        for k, j, i in grid(extent[::-1]):
            surfaces[(normal, (i, j, k))] = len(surfaces) + 1

    lines = [
        "$MeshFormat",
        "4.1 0 8",
        "$EndMeshFormat",
        "$PhysicalNames",
        "2",
        '2 1 "floor"',
        '3 2 "corner"',
        "$EndPhysicalNames",
        "$Entities",
        f"{corners ** 3} {len(curves)} {len(surfaces)} {n ** 3}",
    ]
    for k, j, i in grid((corners,) * 3):
        lines.append(f"{point(i, j, k)} {i} {j} {k} 0")
    for (axis, low), tag in curves.items():
        high = shifted(low, axis)
        lines.append(f"{tag} {' '.join(map(str, low + high))} 0 2 {point(*low)} {-point(*high)}")
    for (normal, low), tag in surfaces.items():
        u, v = [axis for axis in range(3) if axis != normal]
        loop = [
            curves[(u, low)],
            curves[(v, shifted(low, u))],
            -curves[(u, shifted(low, v))],
            -curves[(v, low)],
        ]
        groups = "1 1" if normal == 2 and low[2] == 0 else "0"
        lines.append(f"{tag} {' '.join(map(str, low + low))} {groups} 4 {' '.join(map(str, loop))}")
    for tag, (k, j, i) in enumerate(grid((n,) * 3), start=1):
        low = (i, j, k)
        faces = [surfaces[(axis, cell)] for axis in range(3) for cell in (low, shifted(low, axis))]
        groups = "1 2" if low == (0, 0, 0) else "0"
        lines.append(
            f"{tag} {' '.join(map(str, low + tuple(c + 1 for c in low)))} {groups} 6 {' '.join(map(str, faces))}"
        )
    lines += [
        "$EndEntities",
        "$Nodes",
        "0 0 0 0",
        "$EndNodes",
        "$Elements",
        "0 0 0 0",
        "$EndElements",
    ]
    path.write_text("\n".join(lines) + "\n", encoding="ascii")
