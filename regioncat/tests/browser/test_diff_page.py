# The explorer page of regioncat diff --html in headless Chromium: it holds the --json document of the
# same diff and shows its counts, every change is reachable with "Changes only" on, each change says
# its word and each link only one side has its line style, so that no colour is needed, and the
# drawings read. The oracle is the --json document, which regioncat's diff tests check against the
# changes expected of each pair.
import json
import pathlib
import subprocess
import urllib.parse
from xml.etree import ElementTree

import pytest
from selenium.webdriver.common.by import By

from test_explorer import assert_clean, assert_readable_layout, drawn, listed_ids

PAIRS = pathlib.Path(__file__).resolve().parents[1] / "diff-pairs"
CHANGED_PAIRS = [
    ("t1.geo", "t1-split-curve"),
    ("t16.geo", "t16-sixth-fragment"),
    ("t16.geo", "t16-without-difference"),
]
WORDS = ("added", "removed", "changed")


def diff_page(regioncat, old, new, *options):
    """The page and the --json document of one run of regioncat diff."""
    page = (
        regioncat.folder
        / f"diff-{pathlib.Path(new).stem}{len(list(regioncat.folder.glob('diff-*')))}.html"
    )
    run = subprocess.run(
        [regioncat.program, "diff", "--json", "--html", str(page), *options, str(old), str(new)],
        capture_output=True,
        text=True,
        timeout=300,
    )
    assert run.returncode in (0, 1), run.stderr
    document = json.loads(run.stdout)
    assert run.returncode == int(document["differ"])
    if regioncat.json_documents:
        regioncat.json_documents.mkdir(parents=True, exist_ok=True)
        (regioncat.json_documents / f"browser-{page.stem}.json").write_text(
            run.stdout, encoding="utf-8"
        )
    return page, document


def open_pair(regioncat, samples, open_page, tutorial, copy):
    path, document = diff_page(regioncat, samples / tutorial, PAIRS / f"{copy}.geo")
    page = open_page(path)
    page.settled()
    return page, document


def expected_marks(document):
    """Each change's word by id, and the links only in OLD and only in NEW as (bounded, bounding),
    from the --json document of a diff by id (where the ids of both sides are one)."""
    words = {region["id"]: "added" for region in document["added"]}
    words.update({region["id"]: "removed" for region in document["removed"]})
    words.update({change["new"]["id"]: "changed" for change in document["changed"]})
    only_old = {
        (region["id"], b) for region in document["removed"] for b in region["boundingRegions"]
    }
    only_new = {
        (region["id"], b) for region in document["added"] for b in region["boundingRegions"]
    }
    for change in document["changed"]:
        bounding = change.get("boundingRegions", {"removed": [], "added": []})
        only_old |= {(change["new"]["id"], b) for b in bounding["removed"]}
        only_new |= {(change["new"]["id"], b) for b in bounding["added"]}
    return words, only_old, only_new


def drawn_graph(page):
    page.settled()
    return page.script(
        "return {"
        " nodes: regioncatGraph.nodes().map((n) => [n.data('region'), n.data('label').split('\\n')]),"
        " edges: regioncatGraph.edges().map((e) => [Number(e.source().id()), Number(e.target().id()),"
        "   e.hasClass('only-old'), e.hasClass('only-new'), e.style('line-style'), parseFloat(e.style('width'))]),"
        "}"
    )


def details_text(page):
    return page.driver.find_element(By.ID, "details").text


@pytest.mark.parametrize(
    "tutorial, copy", CHANGED_PAIRS + [("t1.geo", "t1-unchanged")], ids=lambda value: value
)
def test_the_page_holds_the_json_document_and_shows_its_counts(
    regioncat, samples, open_page, tutorial, copy, tmp_path
):
    new = PAIRS / f"{copy}.geo"
    if copy == "t1-unchanged":
        new = tmp_path / "t1-unchanged.geo"
        new.write_bytes((samples / tutorial).read_bytes())
    path, document = diff_page(regioncat, samples / tutorial, new)
    page = open_page(path)
    page.settled()
    assert_clean(page)
    held = page.script("return JSON.parse(document.getElementById('regioncat-diff').textContent)")
    assert held["document"] == document
    rows = page.script(
        "return [...document.querySelectorAll('#details .diff-counts tbody tr')]"
        ".map((row) => [...row.cells].map((cell) => cell.textContent))"
    )
    kinds = ["points", "curves", "surfaces", "volumes"]
    assert rows == [
        [kinds[int(dimension)]]
        + [f"{count[word]:,}" for word in ("added", "removed", "changed", "same")]
        for dimension, count in sorted(document["counts"].items(), key=lambda item: int(item[0]))
    ]
    legend = page.driver.find_element(By.ID, "legend").text
    for word in WORDS:
        total = sum(count[word] for count in document["counts"].values())
        assert f"{word} {total}" in legend
        assert len(listed_ids(page, word)) == len(document[word])
    changes_only = page.driver.find_element(By.ID, "changes-only")
    if document["differ"]:
        assert changes_only.is_enabled() and changes_only.is_selected()
    else:
        assert "The same: no region added, removed or changed" in details_text(page)
        assert not changes_only.is_enabled()
        assert page.driver.find_element(By.ID, "summary").is_displayed()


@pytest.mark.parametrize("tutorial, copy", CHANGED_PAIRS, ids=[copy for _, copy in CHANGED_PAIRS])
def test_every_change_is_reachable_with_changes_only(regioncat, samples, open_page, tutorial, copy):
    page, document = open_pair(regioncat, samples, open_page, tutorial, copy)
    words, _, _ = expected_marks(document)
    model = {
        region["id"]: region for region in page.script("return window.regioncatModel")["regions"]
    }
    near_changes = set(words)
    for id in words:
        near_changes |= set(model[id]["boundingRegions"]) | set(model[id]["boundedRegions"])
    # The page opens on the changes, each drawn with the regions linked to it, and nothing else.
    shown = set(drawn(page))
    assert set(words) <= shown <= near_changes
    # Each change is also a button in the overview, under its word.
    for word in WORDS:
        assert set(listed_ids(page, word)) == {id for id, said in words.items() if said == word}
    # Without the filter the whole of both models is drawn.
    page.driver.find_element(By.ID, "changes-only").click()
    assert set(drawn(page)) == set(model)
    page.driver.find_element(By.ID, "changes-only").click()
    assert set(drawn(page)) == shown
    # A change picked from its list is selected and says what changed.
    for word in WORDS:
        buttons = page.driver.find_elements(
            By.CSS_SELECTOR, f'#details [data-relation="{word}"] button'
        )
        if not buttons:
            continue
        id = int(buttons[0].get_attribute("data-region"))
        buttons[0].click()
        page.settled()
        assert page.driver.find_element(By.CSS_SELECTOR, "#details h2").text == f"Region {id}"
        assert page.driver.find_element(By.ID, "status").text.startswith(f"Region {id}, ")
        assert f"({word}): " in page.driver.find_element(By.ID, "status").text
        assert f"status {word}" in details_text(page).replace("\n", " ")
        page.driver.find_element(By.ID, "overview").click()
        page.settled()


@pytest.mark.parametrize("tutorial, copy", CHANGED_PAIRS, ids=[copy for _, copy in CHANGED_PAIRS])
def test_words_and_line_styles_tell_the_changes_apart_without_colour(
    regioncat, samples, open_page, artefacts, tutorial, copy
):
    page, document = open_pair(regioncat, samples, open_page, tutorial, copy)
    page.driver.save_screenshot(str(artefacts / f"diff-{copy}.png"))
    words, only_old, only_new = expected_marks(document)
    graph = drawn_graph(page)
    for id, label in graph["nodes"]:
        if id in words:
            assert label[0] == words[id], f"region {id} reads {label!r}"
        else:
            assert label[0] not in WORDS, f"region {id} reads {label!r}"
    edges = {(source, target): rest for source, target, *rest in graph["edges"]}
    assert {link for link, (old, _, _, _) in edges.items() if old} == only_old
    assert {link for link, (_, new, _, _) in edges.items() if new} == only_new
    plain_width = max(width for old, new, _, width in edges.values() if not (old or new))
    for old, new, style, width in edges.values():
        assert style == ("dashed" if old else "solid")
        assert not new or width > plain_width
    legend = page.driver.find_element(By.ID, "legend").text
    assert "only in OLD" in legend and "only in NEW" in legend
    # The drawing saved as SVG keeps the words, the dashes and the rings.
    page.script("HTMLAnchorElement.prototype.click = function () { window.saved = this.href; };")
    page.driver.find_element(By.ID, "export-svg").click()
    address = page.script("return window.saved")
    picture = ElementTree.fromstring(urllib.parse.unquote(address[address.index(",") + 1 :]))
    svg = "{http://www.w3.org/2000/svg}"
    dashed = {
        (int(line.get("data-source")), int(line.get("data-target")))
        for line in picture.iter(f"{svg}polyline")
        if line.get("stroke-dasharray") != "none"
    }
    assert dashed == only_old
    for group in picture.iter(f"{svg}g"):
        if group.get("class") != "node":
            continue
        id = int(group.get("data-region"))
        first_line = next(group.iter(f"{svg}tspan")).text
        ringed = next(iter(group)).get("stroke") is not None
        assert (first_line == words.get(id)) and ringed or id not in words and not ringed
    # A changed region's details list its links only in OLD and only in NEW.
    change = next(change for change in document["changed"] if "boundingRegions" in change)
    id = change["new"]["id"]
    page.driver.get(page.url + f"#region={id}")
    page.settled()
    assert listed_ids(page, "only-old") == change["boundingRegions"]["removed"]
    assert listed_ids(page, "only-new") == change["boundingRegions"]["added"]


@pytest.mark.parametrize("copy", ["t16-sixth-fragment", "t16-without-difference"])
def test_the_changes_draw_without_overlaps_or_edges_through_nodes(
    regioncat, samples, open_page, copy
):
    page, document = open_pair(regioncat, samples, open_page, "t16.geo", copy)
    assert_readable_layout(page)
    volume = next(
        change["new"]["id"] for change in document["changed"] if change["new"]["dimension"] == 3
    )
    page.driver.get(page.url + f"#region={volume}")
    page.settled()
    assert_readable_layout(page)


def test_an_assembly_renumbered_and_matched_by_name_shows_its_removed_volume(
    regioncat, samples, open_page, artefacts, tmp_path
):
    assembly = samples / "as1-tu-203.stp"
    catalog = json.loads(
        subprocess.run(
            [regioncat.program, "--json", str(assembly)],
            capture_output=True,
            text=True,
            timeout=300,
            check=True,
        ).stdout
    )
    # Every tag one more, so that ids move by 4 and the removed volume's id is another region's in
    # NEW; the last volume dropped.
    volumes = [region for region in catalog["regions"] if region["dimension"] == 3]
    dropped = volumes[-1]
    catalog["regions"].remove(dropped)
    catalog["counts"]["3"] -= 1
    for region in catalog["regions"]:
        region["id"] += 4
        region["tag"] += 1
        region["boundingRegions"] = [id + 4 for id in region["boundingRegions"]]
        del region["name"], region["boundedRegions"]
    renumbered = tmp_path / "renumbered.json"
    renumbered.write_text(json.dumps(catalog), encoding="utf-8")
    path, document = diff_page(regioncat, assembly, renumbered, "--match", "name")
    assert [region["id"] for region in document["removed"]] == [dropped["id"]]
    assert document["added"] == [] and document["changed"] == []
    page = open_page(path)
    page.settled()
    assert_clean(page)
    page.driver.save_screenshot(str(artefacts / "diff-assembly-by-name.png"))
    labels = {id: label for id, label in drawn_graph(page)["nodes"]}
    removed = [id for id, label in labels.items() if label[0] == "removed"]
    assert len(removed) == 1
    assert labels[removed[0]][2] == f"old #{dropped['id']}"
    assert (
        removed[0] != dropped["id"]
    ), "NEW holds the old id: the removed volume is drawn under another"
    # The nameless regions of each dimension share one key, paired in id order, and said so.
    text = details_text(page)
    assert document["ambiguous"]
    for key in document["ambiguous"]:
        assert key["key"] == ""
        assert f"dim {key['dimension']}, no name: {len(key['oldIds'])} in OLD" in text
    surface = next(region for region in document["removed"][0]["boundingRegions"])
    page.driver.get(page.url + f"#region={surface + 4}")
    page.settled()
    assert "have no name: paired in the order of their ids" in details_text(page)
    assert_readable_layout(page)
