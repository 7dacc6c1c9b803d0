# The explorer page of regioncat --html in headless Chromium: it loads from file:// without a request
# leaving the file, holds the --json document, and its search, details, clicks, keyboard and filters
# do what they show. The oracle is the --json document, which regioncat's own tests check against Gmsh.
import json
import os
import pathlib
import subprocess
import time
import urllib.parse
from xml.etree import ElementTree

import pytest
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

import crossings
from box_grid import write_box_grid

MAX_NODES = 200


def regions_by_id(document):
    return {region["id"]: region for region in document["regions"]}


def search(page, text):
    box = page.driver.find_element(By.ID, "search")
    box.clear()
    box.send_keys(text + Keys.ENTER)
    page.settled()


def listed_ids(page, relation):
    return page.script(
        "return [...document.querySelectorAll('#details [data-relation=\"' + arguments[0] + '\"] button')]"
        ".map((button) => Number(button.dataset.region))",
        relation,
    )


def drawn(page):
    """The regions drawn, as {id: (dimension, selected)}."""
    page.settled()
    nodes = page.script(
        "return regioncatGraph.nodes(':visible').map((node) => "
        "[node.data('region'), node.data('dimension'), node.hasClass('selected')])"
    )
    return {id: (dimension, selected) for id, dimension, selected in nodes}


def selected(page):
    return sorted(id for id, (_, is_selected) in drawn(page).items() if is_selected)


def assert_details_of(page, region):
    assert page.driver.find_element(By.CSS_SELECTOR, "#details h2").text == f"Region {region['id']}"
    assert listed_ids(page, "bounding") == region["boundingRegions"]
    assert listed_ids(page, "bounded") == region["boundedRegions"]


# The page's own: the layout worker's blob: of the page's text, the minimap's data: picture.
OWN_URLS = ("blob:", "data:")


def assert_clean(page):
    """Nothing but the page itself is loaded and the console stays empty."""
    assert page.console_messages() == []
    resources = page.script(
        "return performance.getEntriesByType('resource').map((entry) => entry.name)"
    )
    assert [url for url in resources if not url.startswith(OWN_URLS)] == []
    assert {url for url in page.requested_urls() if not url.startswith(OWN_URLS)} <= {page.url}


def click_node(page, region_id):
    x, y = page.script(
        "const position = regioncatGraph.getElementById(String(arguments[0])).renderedPosition();"
        "const box = document.getElementById('graph').getBoundingClientRect();"
        "return [Math.round(box.left + position.x), Math.round(box.top + position.y)];",
        region_id,
    )
    body = page.driver.find_element(By.TAG_NAME, "body")
    size = body.size
    # Offsets count from the element's centre.
    ActionChains(page.driver).move_to_element_with_offset(
        body, x - size["width"] // 2, y - size["height"] // 2
    ).click().perform()


def volume_ids(document):
    return {region["id"] for region in document["regions"] if region["dimension"] == 3}


# The first view by the counts: the whole model up to 50 regions, else the volumes when there are 3
# to --max-nodes of them, else the summary.
@pytest.mark.parametrize(
    "model, first_view",
    [
        ("t1.geo", "whole"),
        ("t2.geo", "summary"),
        ("t5.geo", "volumes"),
        ("as1-tu-203.stp", "volumes"),
    ],
)
def test_page_loads_offline_and_holds_the_json_document(
    regioncat, samples, open_page, artefacts, model, first_view
):
    path, document = regioncat.page(samples / model)
    page = open_page(path)
    assert_clean(page)
    assert page.script("return window.regioncatModel") == document
    summary_shown = page.driver.find_element(By.ID, "summary").is_displayed()
    assert summary_shown == (first_view == "summary")
    expected = {
        "whole": {region["id"] for region in document["regions"]},
        "volumes": volume_ids(document),
        "summary": set(),
    }[first_view]
    assert set(drawn(page)) == expected
    page.driver.save_screenshot(str(artefacts / f"opened-{path.stem}.png"))


def test_the_page_carries_the_notices_of_its_libraries(regioncat, samples):
    root = pathlib.Path(__file__).resolve().parents[3]
    notices = (root / "THIRD-PARTY-NOTICES").read_text(encoding="utf-8")
    holders = [line for line in notices.splitlines() if line.startswith("Copyright (c) ")]
    path, _ = regioncat.page(samples / "t5.geo")
    page = path.read_text(encoding="utf-8")
    assert holders and [line for line in holders if line not in page] == []
    # The notices follow the packages that package-lock.json pins, as configure installed them: the
    # graph library's copyright line, the layout library's licence text and where its source is.
    node_modules = pathlib.Path(os.environ["REGIONCAT_EXPLORER_NODE_MODULES"])
    for package in ("cytoscape", "cytoscape-navigator"):
        lines = (node_modules / package / "LICENSE").read_text(encoding="utf-8").splitlines()
        assert next(line for line in lines if line.startswith("Copyright")) in holders
    licence = (node_modules / "elkjs" / "LICENSE.md").read_text(encoding="utf-8")
    assert licence.strip() in notices and licence.splitlines()[0] in page
    assert "https://github.com/kieler/elkjs" in page


def first_of_dimension(document, dimension):
    return next(region for region in document["regions"] if region["dimension"] == dimension)


@pytest.mark.parametrize(
    "model, query",
    [
        ("t5.geo", lambda document: str(first_of_dimension(document, 2)["id"])),
        ("t5.geo", lambda document: f"3:{first_of_dimension(document, 3)['tag']}"),
        ("as1-tu-203.stp", lambda document: str(first_of_dimension(document, 1)["id"])),
        ("as1-tu-203.stp", lambda document: "plate"),
    ],
    ids=["id", "dim:tag", "id in a large model", "last part of an entity name"],
)
def test_search_selects_the_region_and_details_list_its_relations(
    regioncat, samples, open_page, artefacts, model, query
):
    path, document = regioncat.page(samples / model)
    page = open_page(path)
    text = query(document)
    search(page, text)
    if ":" in text:
        dimension, tag = map(int, text.split(":"))
        region = next(
            r for r in document["regions"] if (r["dimension"], r["tag"]) == (dimension, tag)
        )
    elif text.isdigit():
        region = regions_by_id(document)[int(text)]
    else:
        region = next(
            r for r in document["regions"] if r.get("entityName", "").lower().endswith("/" + text)
        )
    assert_details_of(page, region)
    assert selected(page) == [region["id"]]
    neighbours = set(region["boundingRegions"]) | set(region["boundedRegions"])
    assert neighbours <= set(drawn(page))
    assert page.console_messages() == []
    page.driver.save_screenshot(str(artefacts / f"search-{path.stem}.png"))


def test_a_physical_group_name_selects_the_group(regioncat, samples, open_page):
    path, document = regioncat.page(samples / "t1.geo")
    page = open_page(path)
    search(page, "my SURFACE")
    members = [
        r["id"]
        for r in document["regions"]
        if any(g["name"] == "My surface" for g in r["physicalGroups"])
    ]
    assert listed_ids(page, "selected") == members
    assert selected(page) == members


def test_unknown_queries_say_so_and_keep_the_selection(regioncat, samples, open_page):
    path, document = regioncat.page(samples / "t1.geo")
    page = open_page(path)
    region = first_of_dimension(document, 1)
    search(page, str(region["id"]))
    for text, answer in [
        ("99999", "No region 99999."),
        ("2:77", "No surface of tag 77."),
        ("nothing here", 'Nothing is named "nothing here".'),
    ]:
        search(page, text)
        assert page.driver.find_element(By.ID, "status").text == answer
        assert_details_of(page, region)


def test_a_click_on_a_neighbour_moves_the_selection(regioncat, samples, open_page, artefacts):
    path, document = regioncat.page(samples / "as1-tu-203.stp")
    regions = regions_by_id(document)
    page = open_page(path)
    surface = first_of_dimension(document, 2)
    search(page, str(surface["id"]))
    for neighbour_id in (surface["boundingRegions"][0], surface["boundedRegions"][0]):
        click_node(page, neighbour_id)
        assert_details_of(page, regions[neighbour_id])
        assert selected(page) == [neighbour_id]
        search(page, str(surface["id"]))
    page.driver.save_screenshot(str(artefacts / f"click-{path.stem}.png"))


def test_the_keyboard_reaches_search_neighbours_and_overview(regioncat, samples, open_page):
    path, document = regioncat.page(samples / "as1-tu-203.stp")
    regions = regions_by_id(document)
    page = open_page(path)
    curve = first_of_dimension(document, 1)
    actions = ActionChains(page.driver)
    actions.send_keys("/").perform()
    assert page.script("return document.activeElement.id") == "search"
    actions.send_keys(str(curve["id"]) + Keys.ENTER).perform()
    assert_details_of(page, curve)
    first_bounding = (
        f"#details [data-relation=bounding] button[data-region='{curve['boundingRegions'][0]}']"
    )
    for _ in range(40):
        if page.script("return document.activeElement.matches(arguments[0])", first_bounding):
            break
        actions.send_keys(Keys.TAB).perform()
    actions.send_keys(Keys.ENTER).perform()
    assert_details_of(page, regions[curve["boundingRegions"][0]])
    assert page.script("return document.activeElement.tagName") == "H2"
    page.settled()
    actions.send_keys(Keys.ESCAPE).perform()
    assert set(drawn(page)) == volume_ids(document)


@pytest.mark.parametrize(
    "model, select, hidden_dimension",
    [
        ("t5.geo", None, 0),
        ("as1-tu-203.stp", 3, 1),
    ],
    ids=["whole model, points hidden", "a volume's neighbourhood, curves hidden"],
)
def test_the_dimension_filter_hides_that_dimension_only(
    regioncat, samples, open_page, artefacts, model, select, hidden_dimension
):
    path, document = regioncat.page(samples / model)
    page = open_page(path)
    if select is None:
        page.driver.find_element(By.ID, "whole-model").click()
    else:
        search(page, str(first_of_dimension(document, select)["id"]))
    before = drawn(page)
    assert hidden_dimension in {dimension for dimension, _ in before.values()}
    page.driver.find_element(By.ID, f"show-dimension-{hidden_dimension}").click()
    after = drawn(page)
    assert set(after) == {
        id for id, (dimension, _) in before.items() if dimension != hidden_dimension
    }
    page.driver.save_screenshot(str(artefacts / f"filter-{path.stem}.png"))
    page.driver.find_element(By.ID, f"show-dimension-{hidden_dimension}").click()
    assert set(drawn(page)) == set(before)


def test_the_group_filter_keeps_the_group_only(regioncat, samples, open_page):
    path, document = regioncat.page(samples / "t1.geo")
    page = open_page(path)
    page.driver.find_element(By.CSS_SELECTOR, "#group-filter option[value='1:5']").click()
    members = {
        r["id"]
        for r in document["regions"]
        if any((g["dimension"], g["tag"]) == (1, 5) for g in r["physicalGroups"])
    }
    assert set(drawn(page)) == members


def test_the_command_line_says_how_the_page_opens(regioncat, samples, open_page):
    model = samples / "t5.geo"
    _, document = regioncat.page(model)
    volume = first_of_dimension(document, 3)
    path, _ = regioncat.page(
        model,
        "--region",
        str(volume["id"]),
        "--depth",
        "1",
        "--dimension",
        "2,3",
        "--max-nodes",
        "10",
    )
    page = open_page(path)
    assert_details_of(page, volume)
    assert page.driver.find_element(By.ID, "depth").get_attribute("value") == "1"
    assert {dimension for dimension, _ in drawn(page).values()} == {2, 3}
    assert len(drawn(page)) <= 10


def test_model_text_stays_text(regioncat, tmp_path, open_page):
    hostile = "</script><script>window.injected = 1</script><!-- <img src=x onerror='window.injected = 2'>"
    model = tmp_path / "hostile.geo"
    model.write_text(
        f'Point(1) = {{0, 0, 0}};\nPoint(2) = {{1, 0, 0}};\nLine(1) = {{1, 2}};\nPhysical Curve("{hostile}") = {{1}};\n',
        encoding="utf-8",
    )
    path, document = regioncat.page(model)
    page = open_page(path)
    assert_clean(page)
    assert page.script("return window.injected") is None
    assert page.script("return window.regioncatModel") == document
    curve = next(region for region in document["regions"] if region["physicalGroups"])
    assert curve["physicalGroups"][0]["name"] == hostile
    search(page, hostile)
    assert hostile in page.driver.find_element(By.ID, "details").text


def test_a_document_without_tags_reads_without_them(regioncat, tmp_path, open_page):
    # A producer's own catalog: ids of its choosing, no tags, no entity names.
    lines = [
        '{"id": -7, "dimension": 2, "boundingRegions": [10, 11]}',
        '{"id": 10, "dimension": 1, "boundingRegions": [0]}',
        '{"id": 11, "dimension": 1, "boundingRegions": [0]}',
        '{"id": 0, "dimension": 0, "boundingRegions": []}',
    ]
    model = tmp_path / "own.json"
    model.write_text('{"regions": [\n' + ",\n".join(lines) + "\n]}\n", encoding="utf-8")
    path, document = regioncat.page(model)
    page = open_page(path)
    assert_clean(page)
    assert page.script("return window.regioncatModel") == document
    assert "4 × tag" not in page.driver.find_element(By.ID, "details").text
    search(page, "-7")
    assert_details_of(page, regions_by_id(document)[-7])
    labels = page.script(
        "return regioncatGraph.nodes(':visible').map((node) => node.data('label'))"
    )
    assert labels and all("undefined" not in label for label in labels)
    assert "undefined" not in page.driver.find_element(By.TAG_NAME, "body").text


def test_a_large_model_opens_on_its_summary(regioncat, tmp_path, open_page, artefacts):
    model = tmp_path / "box-grid-20.msh"
    write_box_grid(model, 20)
    path, document = regioncat.page(model)
    assert len(document["regions"]) == 68921
    started = time.monotonic()
    page = open_page(path)
    opened = time.monotonic() - started
    ready = page.script("return performance.getEntriesByName('regioncat-ready')[0].startTime")
    (artefacts / "large-model-timings.txt").write_text(
        f"{len(document['regions'])} regions, page {path.stat().st_size} bytes: summary shown {ready:.0f} ms after "
        f"navigation started; driver.get returned after {opened * 1000:.0f} ms\n",
        encoding="utf-8",
    )
    print(f"large model: summary after {ready:.0f} ms")
    assert_clean(page)
    summary = page.driver.find_element(By.ID, "summary")
    assert summary.is_displayed()
    assert "68,921" in summary.text and "floor" in summary.text
    page.driver.save_screenshot(str(artefacts / "large-model-summary.png"))
    corner = next(r for r in document["regions"] if r["physicalGroups"] and r["dimension"] == 3)
    search(page, "corner")
    assert listed_ids(page, "selected") == [corner["id"]]
    middle = regions_by_id(document)[4 * (1 + 10 + 21 * (10 + 21 * 10)) + 0]
    search(page, str(middle["id"]))
    assert_details_of(page, middle)
    page.driver.save_screenshot(str(artefacts / "large-model-point.png"))


def layout(page):
    """The drawn nodes' boxes and each edge's path, in the graph's coordinates."""
    page.settled()
    return page.script(
        "const box = (b) => [b.x1, b.y1, b.x2, b.y2];"
        "return {"
        " nodes: regioncatGraph.nodes().map((n) => [n.id(), box(n.boundingBox({includeLabels: false, includeOverlays: false, includeUnderlays: false}))]),"
        " labels: regioncatGraph.nodes().map((n) => [n.id(), n.data('dimension'), n.data('label'),"
        "   box(n.boundingBox({includeNodes: false, includeEdges: false, includeOverlays: false, includeUnderlays: false})), n.position(), n.width(), n.height()]),"
        " edges: regioncatGraph.edges().map((e) => [e.source().id(), e.target().id(),"
        "   [e.sourceEndpoint(), ...(e.segmentPoints() || []), e.targetEndpoint()].map((p) => [p.x, p.y])]),"
        "}"
    )


def boxes_overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def segment_enters_box(start, end, box, margin=0.5):
    """Whether the segment passes through the box's inside (the box shrunk by margin), clipped the
    Liang-Barsky way."""
    x1, y1, x2, y2 = box[0] + margin, box[1] + margin, box[2] - margin, box[3] - margin
    dx, dy = end[0] - start[0], end[1] - start[1]
    low, high = 0.0, 1.0
    for p, q in (
        (-dx, start[0] - x1),
        (dx, x2 - start[0]),
        (-dy, start[1] - y1),
        (dy, y2 - start[1]),
    ):
        if p == 0:
            if q <= 0:
                return False
        elif p < 0:
            low = max(low, q / p)
        else:
            high = min(high, q / p)
    return low < high


def inside_shape(dimension, point, centre, width, height):
    """Whether a point lies in the node's shape: an ellipse for points, a hexagon with flat top and
    bottom for volumes, a rectangle otherwise."""
    x = abs(point[0] - centre["x"]) / (width / 2)
    y = abs(point[1] - centre["y"]) / (height / 2)
    if dimension == 0:
        return x * x + y * y <= 1.0
    if dimension == 3:
        return y <= 1.0 and x <= 1.0 - 0.5 * y
    return x <= 1.0 and y <= 1.0


def assert_readable_layout(page):
    drawn_layout = layout(page)
    nodes = drawn_layout["nodes"]
    assert nodes, "nothing drawn"
    for index, (first, first_box) in enumerate(nodes):
        for second, second_box in nodes[index + 1 :]:
            assert not boxes_overlap(first_box, second_box), f"nodes {first} and {second} overlap"
    for source, target, path in drawn_layout["edges"]:
        assert all(
            x is not None for point in path for x in point
        ), f"edge {source}>{target} not drawn"
        for node, box in nodes:
            if node in (source, target):
                continue
            for start, end in zip(path, path[1:]):
                assert not segment_enters_box(
                    start, end, box
                ), f"edge {source}>{target} passes through node {node}"
    for node, dimension, label, box, centre, width, height in drawn_layout["labels"]:
        corners = [(x, y) for x in (box[0], box[2]) for y in (box[1], box[3])]
        assert all(
            inside_shape(dimension, corner, centre, width, height) for corner in corners
        ), f"the label of node {node} ({label!r}) leaves its shape"


def name_in_label(label):
    return "".join(label.split("\n")[2:])


@pytest.mark.parametrize(
    "query",
    [
        lambda document: "nut",
        lambda document: "47",
        lambda document: str(first_of_dimension(document, 2)["id"]),
    ],
    ids=["every nut", "the plate (volume)", "a surface"],
)
def test_an_assembly_s_searches_draw_without_overlaps_or_edges_through_nodes(
    regioncat, samples, open_page, artefacts, query
):
    path, document = regioncat.page(samples / "as1-tu-203.stp")
    page = open_page(path)
    text = query(document)
    search(page, text)
    assert page.console_messages() == []
    page.driver.save_screenshot(str(artefacts / f"assembly-search-{text}.png"))
    assert_readable_layout(page)


def test_labels_show_the_tail_of_a_name_that_tells_regions_apart(regioncat, samples, open_page):
    path, document = regioncat.page(samples / "as1-tu-203.stp")
    regions = regions_by_id(document)
    page = open_page(path)
    search(page, "nut")
    labels = dict(
        page.script(
            "return regioncatGraph.nodes().filter((n) => !n.hasClass('more'))"
            ".map((n) => [n.data('region'), n.data('label')])"
        )
    )
    names = {
        int(id): name_in_label(label)
        for id, label in labels.items()
        if regions[int(id)].get("entityName")
    }
    assert len(names) == 8
    assert len(set(names.values())) == 8, names
    for id, name in names.items():
        assert ("/" + regions[id]["entityName"]).endswith("/" + name)
    rod_nuts = [r["id"] for r in document["regions"] if "/ROD-ASSEMBLY/" in r.get("entityName", "")]
    assert sorted(names[id] for id in rod_nuts if id in names) == ["NUT::1/nut", "NUT::2/nut"]
    # One nut alone needs no more than its last part; its whole name is in the details and on hover.
    nut = rod_nuts[0] if rod_nuts[0] in names else rod_nuts[1]
    search(page, str(nut))
    assert (
        name_in_label(page.script(f"return regioncatGraph.getElementById('{nut}').data('label')"))
        == "nut"
    )
    assert regions[nut]["entityName"] in page.driver.find_element(By.ID, "details").text
    x, y = page.script(
        f"const p = regioncatGraph.getElementById('{nut}').renderedPosition(); return [p.x, p.y];"
    )
    graph_element = page.driver.find_element(By.ID, "graph")
    size = graph_element.size
    ActionChains(page.driver).move_to_element_with_offset(
        graph_element, int(x - size["width"] / 2), int(y - size["height"] / 2)
    ).perform()
    assert regions[nut]["entityName"] in graph_element.get_attribute("title")


def test_t5_drawn_whole_on_request_keeps_its_layout_readable(
    regioncat, samples, open_page, artefacts
):
    path, document = regioncat.page(samples / "t5.geo")
    page = open_page(path)
    ActionChains(page.driver).send_keys("w").perform()
    assert len(drawn(page)) == len(document["regions"])
    page.driver.save_screenshot(str(artefacts / "t5-whole-model.png"))
    assert_readable_layout(page)


def test_zoom_and_fit_from_the_buttons_and_the_keyboard(regioncat, samples, open_page):
    path, _ = regioncat.page(samples / "t5.geo")
    page = open_page(path)
    page.driver.find_element(By.ID, "whole-model").click()
    page.settled()
    zoom = lambda: page.script("return regioncatGraph.zoom()")
    fitted = zoom()
    for zoom_in, zoom_out in [
        (
            lambda: page.driver.find_element(By.ID, "zoom-in").click(),
            lambda: page.driver.find_element(By.ID, "zoom-out").click(),
        ),
        (
            lambda: ActionChains(page.driver).send_keys("+").perform(),
            lambda: ActionChains(page.driver).send_keys("-").perform(),
        ),
    ]:
        zoom_in()
        assert zoom() == pytest.approx(fitted * 1.25)
        zoom_out()
        zoom_out()
        assert zoom() == pytest.approx(fitted / 1.25)
        page.driver.find_element(By.ID, "fit").click()
        assert zoom() == pytest.approx(fitted)
        zoom_in()
        ActionChains(page.driver).send_keys("0").perform()
        assert zoom() == pytest.approx(fitted)
    # Keys typed into the search box stay there.
    box = page.driver.find_element(By.ID, "search")
    box.send_keys("+0w")
    assert zoom() == pytest.approx(fitted) and box.get_attribute("value") == "+0w"


def test_whole_model_is_refused_above_the_drawing_limit(regioncat, samples, open_page):
    path, document = regioncat.page(samples / "as1-tu-203.stp")
    page = open_page(path)
    assert not page.driver.find_element(By.ID, "whole-model").is_enabled()
    ActionChains(page.driver).send_keys("w").perform()
    assert "--max-nodes" in page.driver.find_element(By.ID, "status").text
    assert set(drawn(page)) == volume_ids(document)


FRAGMENTED_GRID = """SetFactory("OpenCASCADE");
n = 0;
For i In {0:3}
  For j In {0:3}
    For k In {0:3}
      n += 1;
      Box(n) = {i, j, k, 1, 1, 1};
    EndFor
  EndFor
EndFor
BooleanFragments{ Volume{1:64}; Delete; }{}
"""


# Spheres fragmenting a box: two inside it, one through its top face (54 regions, 5 volumes).
SPHERES = """SetFactory("OpenCASCADE");
Box(1) = {0, 0, 0, 3, 1, 1};
Sphere(2) = {0.5, 0.5, 0.5, 0.3};
Sphere(3) = {1.5, 0.5, 0.5, 0.3};
Sphere(4) = {2.5, 0.5, 1, 0.4};
BooleanFragments{ Volume{1}; Delete; }{ Volume{2:4}; Delete; }
"""


def model_path(regioncat, samples, tmp_path, model):
    """A sample, or a model the tests make: the fragmented grid, the spheres, a box grid
    (box-grid-N.msh), or a sample's --json document without its tags and names
    (NAME-untagged.json)."""
    path = tmp_path / model
    if model in ("grid4.geo", "spheres.geo"):
        path.write_text(FRAGMENTED_GRID if model == "grid4.geo" else SPHERES, encoding="utf-8")
    elif model.startswith("box-grid-"):
        write_box_grid(path, int(model[len("box-grid-") : -len(".msh")]))
    elif model.endswith("-untagged.json"):
        sample = samples / (model[: -len("-untagged.json")] + ".geo")
        printed = subprocess.run(
            [regioncat.program, "--json", str(sample)], capture_output=True, text=True, check=True
        )
        regions = [
            {key: region[key] for key in ("id", "dimension", "boundingRegions")}
            for region in json.loads(printed.stdout)["regions"]
        ]
        path.write_text(json.dumps({"regions": regions}), encoding="utf-8")
    else:
        return samples / model
    return path


def drawn_graph(page):
    """The drawing as crossings counts it, and the nodes' sizes and edges for dot."""
    drawing = layout(page)
    sizes = page.script(
        "return regioncatGraph.nodes().map((n) => [n.id(), n.outerWidth(), n.outerHeight()])"
    )
    edges = [
        (source, target, [tuple(point) for point in path])
        for source, target, path in drawing["edges"]
    ]
    return {node: (width, height) for node, width, height in sizes}, edges


def draw_on_page(page, query):
    if query in ("W", "V"):
        ActionChains(page.driver).send_keys(query.lower()).perform()
    elif query:
        search(page, query)
    page.settled()


# The review's kinds of model: a small tutorial whole, a larger one whole, a fragmented volume's
# neighbourhood, an assembly's search and its volumes, a fragmented grid's inner volume and its
# volumes, spheres, a 6 × 6 × 6 box grid (2,197 regions) and documents without tags; None is the
# view the page opens on.
@pytest.mark.parametrize(
    "model, query, max_nodes",
    [
        ("t13.geo", None, 200),
        ("t5.geo", "W", 200),
        ("t16.geo", "39", 200),
        ("as1-tu-203.stp", "nut", 200),
        ("as1-tu-203.stp", None, 200),
        ("grid4.geo", "91", 200),
        ("grid4.geo", None, 200),
        ("spheres.geo", "W", 200),
        ("spheres.geo", None, 200),
        ("box-grid-6.msh", "351", 200),
        ("box-grid-6.msh", "V", 300),
        ("t5-untagged.json", "W", 200),
        ("t16-untagged.json", "39", 200),
    ],
    ids=[
        "t13 whole",
        "t5 whole",
        "t16 volume 39",
        "assembly nuts",
        "assembly volumes",
        "grid4 volume 91",
        "grid4 volumes",
        "spheres whole",
        "spheres volumes",
        "box-grid-6 volume 351",
        "box-grid-6 volumes",
        "t5 without tags whole",
        "t16 without tags volume 39",
    ],
)
def test_the_drawing_crosses_few_edges_beside_dot(
    regioncat, samples, tmp_path, open_page, artefacts, model, query, max_nodes
):
    path, document = regioncat.page(
        model_path(regioncat, samples, tmp_path, model), "--max-nodes", str(max_nodes)
    )
    page = open_page(path)
    page.script(
        "window.longTasks = [];"
        "new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((e) => e.duration)))"
        ".observe({type: 'longtask', buffered: true});"
    )
    draw_on_page(page, query)
    page.driver.save_screenshot(str(artefacts / f"layered-{path.stem}-{query or 'opened'}.png"))
    assert max(page.script("return window.longTasks") or [0]) < 1000
    assert smallest_label_on_screen(page) >= 9
    assert_readable_layout(page)
    assert_hover_brings_forward_the_neighbours(page, document)
    sizes, edges = drawn_graph(page)
    page_crossings = crossings.crossing_pairs(edges)
    dot_crossings = crossings.crossing_pairs(
        crossings.dot_edges(sizes, [(source, target) for source, target, _ in edges])
    )
    line = f"{path.stem} {query or 'opened'}: {len(sizes)} nodes, {len(edges)} edges, crossing pairs {page_crossings} (dot {dot_crossings})"
    print(line)
    with open(artefacts / "crossings.txt", "a", encoding="utf-8") as record:
        record.write(line + "\n")
    assert page_crossings <= 1.3 * dot_crossings, line


def assert_hover_brings_forward_the_neighbours(page, document):
    """Hovering the drawing's first node brings forward it and its drawn neighbours, as the document
    links them: the regions that bound it and that it bounds, or in the volumes view the volumes
    that share a surface with it."""
    volumes_view = page.driver.find_element(By.ID, "status").text.startswith("Volumes:")
    node = page.script(
        "return regioncatGraph.nodes().filter((n) => !n.hasClass('more'))[0].data('region')"
    )
    if volumes_view:
        neighbours = {b if a == node else a for a, b in shared_surfaces(document) if node in (a, b)}
    else:
        region = regions_by_id(document)[node]
        neighbours = set(region["boundingRegions"]) | set(region["boundedRegions"])
    page.script("regioncatGraph.center(regioncatGraph.getElementById(String(arguments[0])))", node)
    hover_node(page, node)
    more = set(page.script("return regioncatGraph.nodes('.more').map((n) => n.data('region'))"))
    assert in_front(page) - more == (neighbours & set(drawn(page))) | {node}
    ActionChains(page.driver).move_to_element(page.driver.find_element(By.ID, "search")).perform()


def in_front(page):
    """The drawn nodes that are not faded."""
    return set(
        page.script(
            "return regioncatGraph.nodes().filter((n) => !n.hasClass('faded')).map((n) => n.data('region'))"
        )
    )


def hover_node(page, region_id):
    x, y = page.script(
        "const p = regioncatGraph.getElementById(String(arguments[0])).renderedPosition(); return [p.x, p.y];",
        region_id,
    )
    graph_element = page.driver.find_element(By.ID, "graph")
    size = graph_element.size
    ActionChains(page.driver).move_to_element_with_offset(
        graph_element, int(x - size["width"] / 2), int(y - size["height"] / 2)
    ).perform()


def test_hover_and_selection_bring_a_node_s_neighbours_forward(
    regioncat, samples, open_page, artefacts
):
    path, document = regioncat.page(samples / "t13.geo")
    regions = regions_by_id(document)
    page = open_page(path)
    page.settled()
    assert in_front(page) == set(drawn(page))
    surface = first_of_dimension(document, 2)
    search(page, str(surface["id"]))
    neighbours = set(listed_ids(page, "bounding")) | set(listed_ids(page, "bounded"))
    assert in_front(page) == neighbours | {surface["id"]}
    curve = regions[surface["boundingRegions"][0]]
    page.script(
        "regioncatGraph.center(regioncatGraph.getElementById(String(arguments[0])))", curve["id"]
    )
    hover_node(page, curve["id"])
    page.driver.save_screenshot(str(artefacts / "focus-hover.png"))
    expected = (set(curve["boundingRegions"]) | set(curve["boundedRegions"])) & set(drawn(page))
    assert in_front(page) == expected | {curve["id"]}
    ActionChains(page.driver).move_to_element(page.driver.find_element(By.ID, "search")).perform()
    assert in_front(page) == neighbours | {surface["id"]}


def smallest_label_on_screen(page):
    return page.script(
        "return Math.min(...regioncatGraph.nodes().map((n) => n.data('fontSize'))) * regioncatGraph.zoom()"
    )


@pytest.mark.parametrize("window", [(1280, 800), (1920, 1080)], ids=["1280x800", "1920x1080"])
@pytest.mark.parametrize(
    "model, query",
    [("t5.geo", "W"), ("as1-tu-203.stp", "nut"), ("as1-tu-203.stp", "bolt")],
    ids=["t5 whole", "assembly nuts", "assembly bolts"],
)
def test_labels_read_at_opening_and_the_view_follows_the_window(
    regioncat, samples, open_page, artefacts, window, model, query
):
    path, _ = regioncat.page(samples / model)
    page = open_page(path)
    page.driver.set_window_size(*window)
    try:
        draw_on_page(page, query)
        page.driver.save_screenshot(str(artefacts / f"readable-{path.stem}-{window[0]}.png"))
        assert smallest_label_on_screen(page) >= 9
        # Labels below 9 px on screen are hidden, and come back when zooming in.
        assert (
            page.script("return regioncatGraph.nodes()[0].style('min-zoomed-font-size')") == "9px"
        )
        selected_nodes = page.script("return regioncatGraph.nodes('.selected').length")
        if selected_nodes:
            # The view opens on the selection.
            in_view = page.script(
                "const e = regioncatGraph.extent();"
                "return regioncatGraph.nodes('.selected').some((n) => {const p = n.position();"
                " return p.x > e.x1 && p.x < e.x2 && p.y > e.y1 && p.y < e.y2; });"
            )
            assert in_view
        assert page.driver.find_element(By.ID, "legend").is_displayed()
        zoom = page.script("return regioncatGraph.zoom()")
        page.driver.set_window_size(window[0] - 300, window[1] - 200)
        WebDriverWait(page.driver, 5).until(
            lambda d: page.script("return regioncatGraph.width()") < window[0] - 600
        )
        # A resize refits: never below the readable zoom, never larger than before.
        assert (
            9 <= smallest_label_on_screen(page)
            and page.script("return regioncatGraph.zoom()") <= zoom
        )
    finally:
        page.driver.set_window_size(1280, 800)


@pytest.mark.parametrize(
    "text, expected",
    [
        ("NUT::1/nut", lambda d: named(d, "NUT::1/nut")),
        ("#47", lambda d: [47]),
        ("surface 2", lambda d: [4 * 2 + 2]),
        ("3:7", lambda d: [4 * 7 + 3]),
        ("7 11", lambda d: [7, 11]),
        ("#7, 3:2", lambda d: [7, 11]),
        ("plat", lambda d: named(d, "plat")),
        ("nut-bolt-assembly", lambda d: named(d, "nut-bolt-assembly")),
    ],
    ids=[
        "a label's name",
        "#id",
        "kind and tag",
        "dim:tag",
        "several ids",
        "several forms",
        "prefix",
        "part of a path",
    ],
)
def test_search_takes_what_the_labels_show(regioncat, samples, open_page, text, expected):
    path, document = regioncat.page(samples / "as1-tu-203.stp")
    page = open_page(path)
    ids = expected(document)
    assert ids, "the case names nothing"
    search(page, text)
    if len(ids) == 1:
        assert_details_of(page, regions_by_id(document)[ids[0]])
    else:
        assert listed_ids(page, "selected") == ids
    # Enter gives the keys back to the drawing: + zooms rather than typing.
    assert page.script("return document.activeElement.id") == "graph"
    zoom = page.script("return regioncatGraph.zoom()")
    ActionChains(page.driver).send_keys("+").perform()
    assert page.script("return regioncatGraph.zoom()") == pytest.approx(zoom * 1.25)


def named(document, part):
    return sorted(
        r["id"] for r in document["regions"] if part.lower() in r.get("entityName", "").lower()
    )


def test_search_suggests_names_while_typing(regioncat, samples, open_page):
    path, _ = regioncat.page(samples / "as1-tu-203.stp")
    page = open_page(path)
    page.driver.find_element(By.ID, "search").send_keys("bol")
    suggested = page.script(
        "return [...document.querySelectorAll('#search-suggestions option')].map((o) => o.value)"
    )
    assert suggested and all("bol" in name.lower() for name in suggested)


def test_a_truncated_neighbourhood_says_how_deep_it_goes(regioncat, samples, open_page):
    path, _ = regioncat.page(samples / "as1-tu-203.stp")
    page = open_page(path)
    search(page, "nut")
    status = page.driver.find_element(By.ID, "status").text
    assert "depth 1 of 3" in status and "--max-nodes" in status
    # The long status line wraps and the drawing's box shrinks; its canvas follows, and the page
    # never scrolls.
    assert page.script("return document.scrollingElement.scrollHeight <= innerHeight")
    options = [o.text for o in page.driver.find_elements(By.CSS_SELECTOR, "#depth option")]
    assert options == ["0", "1", "2", "3"]


def test_the_group_filter_on_the_summary_draws_the_group(regioncat, samples, open_page):
    path, document = regioncat.page(samples / "t2.geo")
    page = open_page(path)
    assert page.driver.find_element(By.ID, "summary").is_displayed()
    page.driver.find_element(By.CSS_SELECTOR, "#group-filter option[value='2:6']").click()
    members = [
        r["id"]
        for r in document["regions"]
        if any((g["dimension"], g["tag"]) == (2, 6) for g in r["physicalGroups"])
    ]
    assert listed_ids(page, "selected") == members
    assert set(members) <= set(drawn(page))
    assert not page.driver.find_element(By.ID, "summary").is_displayed()


def test_a_large_layout_never_holds_the_page(regioncat, tmp_path, open_page, artefacts):
    model = tmp_path / "box-grid-20.msh"
    write_box_grid(model, 20)
    path, _ = regioncat.page(model, "--max-nodes", "3000")
    page = open_page(path)
    page.script(
        "window.longTasks = [];"
        "new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((e) => e.duration)))"
        ".observe({type: 'longtask'});"
    )
    box = page.driver.find_element(By.ID, "search")
    box.send_keys("floor" + Keys.ENTER)
    started = time.monotonic()
    # While the worker lays out, the page answers: the status counts, a script returns at once.
    WebDriverWait(page.driver, 10).until(
        lambda d: "Laying out" in d.find_element(By.ID, "status").text
    )
    answered = time.monotonic()
    page.script("return 1")
    assert time.monotonic() - answered < 1
    assert page.driver.find_element(By.ID, "cancel-layout").is_displayed()
    page.settled(120)
    laid_out = time.monotonic() - started
    status = page.driver.find_element(By.ID, "status").text
    count = len(drawn(page))
    longest = max(page.script("return window.longTasks") or [0])
    (artefacts / "large-layout-timings.txt").write_text(
        f"'floor' on the 68,921-region grid, --max-nodes 3000: {count} regions, {laid_out:.1f} s to draw; "
        f"longest task on the page {longest:.0f} ms; status: {status}\n",
        encoding="utf-8",
    )
    page.driver.save_screenshot(str(artefacts / "large-layout.png"))
    assert longest < 1000, status
    # Drawn, or stopped by its time budget with the advice.
    assert count > 0 or "draw less" in status


def test_esc_cancels_a_layout(regioncat, tmp_path, open_page):
    model = tmp_path / "box-grid-20.msh"
    write_box_grid(model, 20)
    path, _ = regioncat.page(model, "--max-nodes", "3000")
    page = open_page(path)
    page.driver.find_element(By.ID, "search").send_keys("floor" + Keys.ENTER)
    WebDriverWait(page.driver, 10).until(
        lambda d: "Laying out" in d.find_element(By.ID, "status").text
    )
    ActionChains(page.driver).send_keys(Keys.ESCAPE).perform()
    page.settled(2)
    assert "cancelled" in page.driver.find_element(By.ID, "status").text
    assert drawn(page) == {}


def test_a_neighbourhood_too_large_to_draw_whole_is_paged(
    regioncat, tmp_path, open_page, artefacts
):
    # A fused volume: one volume bounded by 450 surfaces, more than the 200 regions drawn at once.
    surfaces = [4 * k + 2 for k in range(1, 451)]
    lines = ['{"id": 3, "dimension": 3, "boundingRegions": [%s]}' % ", ".join(map(str, surfaces))]
    lines += ['{"id": %d, "dimension": 2, "boundingRegions": []}' % id for id in surfaces]
    model = tmp_path / "fused.json"
    model.write_text('{"regions": [\n' + ",\n".join(lines) + "\n]}\n", encoding="utf-8")
    path, _ = regioncat.page(model)
    page = open_page(path)
    search(page, "3")
    seen = set()
    for number in (1, 2, 3):
        shown = drawn(page)
        surfaces_drawn = {id for id in shown if isinstance(id, int) and id != 3}
        assert 3 in shown and len(shown) <= 200
        more = page.script("return regioncatGraph.nodes('.more').map((n) => n.data('label'))")
        assert len(more) == 1 and more[0].startswith(f"{450 - len(surfaces_drawn)} more surfaces")
        assert f"page {number} of 3" in page.driver.find_element(By.ID, "status").text
        # The more node is linked to the volume as its surfaces are.
        assert page.script("return regioncatGraph.nodes('.more').connectedEdges().length") == 1
        seen |= surfaces_drawn
        if number == 1:
            page.driver.save_screenshot(str(artefacts / "paged-neighbourhood.png"))
        page.script("regioncatGraph.center(regioncatGraph.getElementById('more2'))")
        click_node(page, "more2")
    assert seen == set(surfaces)


def test_the_address_holds_the_view_and_back_returns_to_the_previous_one(
    regioncat, samples, open_page
):
    path, document = regioncat.page(samples / "t5.geo")
    regions = regions_by_id(document)
    page = open_page(path)
    surface = first_of_dimension(document, 2)
    volume = first_of_dimension(document, 3)
    search(page, str(surface["id"]))
    search(page, str(volume["id"]))
    assert page.script("return location.hash") == f"#region={volume['id']}"
    page.driver.back()
    page.settled()
    assert_details_of(page, surface)
    page.driver.back()
    assert set(drawn(page)) == volume_ids(document)
    # A link opens the view it names.
    linked = open_page_at(page, path, f"#region={surface['id']}")
    assert_details_of(linked, surface)
    assert selected(linked) == [surface["id"]]
    # Arrows move between drawn neighbours: down to a bounding region, up to a bounded one.
    ActionChains(page.driver).send_keys(Keys.ARROW_DOWN).perform()
    down = selected(page)
    assert len(down) == 1 and down[0] in surface["boundingRegions"]
    ActionChains(page.driver).send_keys(Keys.ARROW_UP).perform()
    assert selected(page)[0] in regions[down[0]]["boundedRegions"]


def open_page_at(page, path, fragment):
    page.driver.get(path.resolve().as_uri() + fragment)
    WebDriverWait(page.driver, 60).until(
        lambda d: d.execute_script(
            "return performance.getEntriesByName('regioncat-ready').length > 0"
        )
    )
    page.settled()
    return page


def test_question_mark_shows_the_keys_and_the_drawing_exports_as_png_and_svg(
    regioncat, samples, open_page
):
    path, _ = regioncat.page(samples / "t13.geo")
    page = open_page(path)
    page.settled()
    help_box = page.driver.find_element(By.ID, "help")
    assert not help_box.is_displayed()
    ActionChains(page.driver).send_keys("?").perform()
    assert help_box.is_displayed() and "Back" in help_box.text
    ActionChains(page.driver).send_keys(Keys.ESCAPE).perform()
    assert not help_box.is_displayed()
    page.script(
        "window.saved = [];"
        "HTMLAnchorElement.prototype.click = function () { window.saved.push([this.download, this.href.slice(0, 22)]); };"
    )
    page.driver.find_element(By.ID, "export-png").click()
    assert page.script("return window.saved") == [["t13.png", "data:image/png;base64,"]]
    page.script(
        "HTMLAnchorElement.prototype.click = function () { window.saved = [this.download, this.href]; };"
    )
    page.driver.find_element(By.ID, "export-svg").click()
    name, address = page.script("return window.saved")
    prefix = "data:image/svg+xml;charset=utf-8,"
    assert name == "t13.svg" and address.startswith(prefix)
    picture = ElementTree.fromstring(urllib.parse.unquote(address[len(prefix) :]))
    svg = "{http://www.w3.org/2000/svg}"
    groups = picture.findall(f"{svg}g[@class='node']")
    labels = dict(
        page.script("return regioncatGraph.nodes().map((n) => [n.id(), n.data('label')])")
    )
    assert {
        group.get("data-region"): "\n".join(t.text for t in group.iter(f"{svg}tspan"))
        for group in groups
    } == labels
    drawn_edges = page.script(
        "return regioncatGraph.edges().map((e) => [e.source().id(), e.target().id()])"
    )
    lines = picture.findall(f"{svg}g[@class='edges']/{svg}polyline")
    assert sorted([line.get("data-source"), line.get("data-target")] for line in lines) == sorted(
        drawn_edges
    )


def shared_surfaces(document):
    """{(lower volume id, higher): [surfaces that bound both]}, from the document's arrays."""
    regions = regions_by_id(document)
    shared = {}
    for region in document["regions"]:
        if region["dimension"] != 2:
            continue
        volumes = sorted(v for v in region["boundedRegions"] if regions[v]["dimension"] == 3)
        for i, first in enumerate(volumes):
            for second in volumes[i + 1 :]:
                shared.setdefault((first, second), []).append(region["id"])
    return shared


def drawn_links(page):
    page.settled()
    links = page.script(
        "return regioncatGraph.edges().map((e) => [Number(e.source().id()), Number(e.target().id()),"
        " e.data('surfaces')])"
    )
    return {(min(a, b), max(a, b)): sorted(surfaces) for a, b, surfaces in links}


def test_a_model_of_several_volumes_opens_on_the_surfaces_they_share(
    regioncat, tmp_path, open_page, artefacts
):
    # 27 boxes in a 3 × 3 × 3 grid (343 regions): each box linked to the boxes beside it.
    model = tmp_path / "box-grid-3.msh"
    write_box_grid(model, 3)
    path, document = regioncat.page(model)
    page = open_page(path)
    expected = shared_surfaces(document)
    assert len(expected) == 54
    assert set(drawn(page)) == volume_ids(document)
    assert drawn_links(page) == {pair: sorted(surfaces) for pair, surfaces in expected.items()}
    page.driver.save_screenshot(str(artefacts / "volumes-box-grid-3.png"))
    assert_readable_layout(page)
    assert "54 pairs" in page.driver.find_element(By.ID, "status").text
    assert listed_ids(page, "volumes") == sorted(volume_ids(document))
    # Any volume opens its neighbourhood; Esc, Back and V come back to the volumes.
    corner = next(r for r in document["regions"] if r["dimension"] == 3 and r["physicalGroups"])
    click_node(page, corner["id"])
    assert_details_of(page, corner)
    assert set(corner["boundingRegions"]) <= set(drawn(page))
    ActionChains(page.driver).send_keys(Keys.ESCAPE).perform()
    assert set(drawn(page)) == volume_ids(document)
    page.driver.back()
    assert_details_of(page, corner)
    page.driver.back()
    assert set(drawn(page)) == volume_ids(document)
    ActionChains(page.driver).send_keys("s").perform()
    assert page.driver.find_element(By.ID, "summary").is_displayed()
    ActionChains(page.driver).send_keys("v").perform()
    assert set(drawn(page)) == volume_ids(document)


def test_the_volumes_view_names_the_surfaces_each_pair_shares(regioncat, tmp_path, open_page):
    # A document without tags: volumes 1 and 5 share two surfaces, 5 and 9 one, 13 none; surface
    # 22 bounds volume 1 alone.
    bounding = {1: [10, 14, 22], 5: [10, 14, 18], 9: [18], 13: [26]}
    lines = [
        '{"id": %d, "dimension": 3, "boundingRegions": [%s]}' % (v, ", ".join(map(str, s)))
        for v, s in bounding.items()
    ]
    lines += ['{"id": %d, "dimension": 2, "boundingRegions": []}' % s for s in (10, 14, 18, 22, 26)]
    model = tmp_path / "volumes.json"
    model.write_text('{"regions": [\n' + ",\n".join(lines) + "\n]}\n", encoding="utf-8")
    path, document = regioncat.page(model)
    page = open_page(path)
    ActionChains(page.driver).send_keys("v").perform()
    assert drawn_links(page) == {(1, 5): [10, 14], (5, 9): [18]}
    assert set(drawn(page)) == {1, 5, 9, 13}
    assert "sharing none\n1" in page.driver.find_element(By.ID, "details").text
    widths = dict(
        page.script("return regioncatGraph.edges().map((e) => [e.id(), e.numericStyle('width')])")
    )
    assert widths["1>5"] > widths["5>9"]
    x, y = page.script(
        "const e = regioncatGraph.getElementById('1>5'); const p = e.midpoint(); const z = regioncatGraph.zoom();"
        "const pan = regioncatGraph.pan(); return [p.x * z + pan.x, p.y * z + pan.y];"
    )
    graph_element = page.driver.find_element(By.ID, "graph")
    size = graph_element.size
    ActionChains(page.driver).move_to_element_with_offset(
        graph_element, int(x - size["width"] / 2), int(y - size["height"] / 2)
    ).perform()
    assert graph_element.get_attribute("title") == "Volumes 1 and 5 share 2 surfaces: 10, 14"


def test_a_minimap_shows_where_the_view_is_on_a_drawing_larger_than_it(
    regioncat, samples, open_page, artefacts
):
    path, _ = regioncat.page(samples / "as1-tu-203.stp")
    page = open_page(path)
    minimap = page.driver.find_element(By.ID, "minimap")
    search(page, "nut")
    assert minimap.is_displayed()
    WebDriverWait(page.driver, 5).until(
        lambda d: (
            d.find_element(By.CSS_SELECTOR, "#minimap img").get_attribute("src") or ""
        ).startswith("data:image/png")
    )
    page.driver.save_screenshot(str(artefacts / "minimap-assembly-nuts.png"))
    # A click on the minimap away from the view's box moves the view there.
    pan = page.script("return regioncatGraph.pan()")
    size = minimap.size
    ActionChains(page.driver).move_to_element_with_offset(
        minimap, size["width"] // 2 - 4, size["height"] // 2 - 4
    ).click().perform()
    assert page.script("return regioncatGraph.pan()") != pan
    # A drawing that the view holds whole needs none.
    search(page, "47")
    page.script("regioncatGraph.fit()")
    assert not minimap.is_displayed()
    assert page.console_messages() == []
