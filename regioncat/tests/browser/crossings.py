# Crossing edge pairs of a drawing, counted from the paths that are drawn, and the same count for
# the layout that Graphviz's dot gives the same nodes (of the same sizes) and edges: both sides are
# polylines (dot's splines sampled), and a pair of edges that shares a node is never counted.
import json
import subprocess

SAMPLES_PER_CURVE = 8


def _bounds(path):
    xs = [x for x, _ in path]
    ys = [y for _, y in path]
    return min(xs), min(ys), max(xs), max(ys)


def _side(a, b, c):
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])


def _segments_cross(p1, p2, q1, q2):
    d1, d2 = _side(q1, q2, p1), _side(q1, q2, p2)
    d3, d4 = _side(p1, p2, q1), _side(p1, p2, q2)
    return d1 * d2 < 0 and d3 * d4 < 0


def _paths_cross(first, second):
    return any(
        _segments_cross(a, b, c, d)
        for a, b in zip(first, first[1:])
        for c, d in zip(second, second[1:])
    )


def crossing_pairs(edges):
    """edges: [(source, target, [(x, y), ...])]; the number of pairs of edges, with no node in
    common, whose paths cross."""
    boxes = [_bounds(path) for _, _, path in edges]
    count = 0
    for i, (source, target, path) in enumerate(edges):
        for j in range(i + 1, len(edges)):
            other_source, other_target, other_path = edges[j]
            if {source, target} & {other_source, other_target}:
                continue
            a, b = boxes[i], boxes[j]
            if a[2] < b[0] or b[2] < a[0] or a[3] < b[1] or b[3] < a[1]:
                continue
            if _paths_cross(path, other_path):
                count += 1
    return count


def _cubic(points):
    sampled = [points[0]]
    for start in range(0, len(points) - 3, 3):
        p0, p1, p2, p3 = points[start : start + 4]
        for step in range(1, SAMPLES_PER_CURVE + 1):
            t = step / SAMPLES_PER_CURVE
            u = 1 - t
            sampled.append(
                tuple(
                    u * u * u * p0[k]
                    + 3 * u * u * t * p1[k]
                    + 3 * u * t * t * p2[k]
                    + t * t * t * p3[k]
                    for k in range(2)
                )
            )
    return sampled


def dot_edges(nodes, edges):
    """nodes: {id: (width, height)} in px; edges: [(source, target)]. dot's drawing of them, as
    crossing_pairs takes it."""
    lines = ["digraph g {", 'node [shape=box, fixedsize=true, label=""];', "edge [arrowhead=none];"]
    for node, (width, height) in nodes.items():
        lines.append(f'"{node}" [width={width / 72:.3f}, height={height / 72:.3f}];')
    lines += [f'"{source}" -> "{target}";' for source, target in edges]
    lines.append("}")
    laid_out = subprocess.run(
        ["dot", "-Tjson"],
        input="\n".join(lines),
        capture_output=True,
        text=True,
        timeout=120,
        check=True,
    )
    drawing = json.loads(laid_out.stdout)
    names = {node["_gvid"]: node["name"] for node in drawing.get("objects", [])}
    drawn = []
    for edge in drawing.get("edges", []):
        points = [
            tuple(float(value) for value in point.split(","))
            for point in edge["pos"].split()
            if not point.startswith(("s,", "e,"))
        ]
        drawn.append((names[edge["tail"]], names[edge["head"]], _cubic(points)))
    return drawn
