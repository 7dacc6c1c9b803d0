"""from_gmsh reads in a child process: what a script or Gmsh does there (an Exit, a syntax error, a
crash, options, a script that never ends) comes back as an exception and leaves the caller's
interpreter, its signal handlers and its own Gmsh as they were."""

import os
import signal
import time

import numpy as np
import pytest

import regioncatalog as rc
from regioncatalog import _gmsh_reader
from conftest import tutorial

gmsh = pytest.importorskip("gmsh")


def script(folder, name, text):
    path = folder / name
    path.write_text(text)
    return path


def test_an_exit_and_a_syntax_error_leave_the_interpreter_and_its_gmsh_as_they_were(
    tmp_path, capfd
):
    ends = script(tmp_path, "ends.geo", "Geometry.Tolerance = 0.5;\nGeneral.Terminal = 1;\nExit;\n")
    broken = script(tmp_path, "broken.geo", "Point(1) = {0,0,0\nLine(1) = {1,2};\n")
    t1 = tutorial("t1.geo", tmp_path)
    previous_interrupt = signal.signal(signal.SIGINT, lambda number, frame: None)
    gmsh.initialize(readConfigFiles=False)
    try:
        gmsh.option.setNumber("General.Terminal", 0)
        gmsh.option.setNumber("Geometry.Tolerance", 1e-9)
        gmsh.model.add("mine")
        gmsh.model.geo.addPoint(0, 0, 0)
        gmsh.model.geo.synchronize()
        handlers = {number: signal.getsignal(number) for number in signal.valid_signals()}
        capfd.readouterr()

        with pytest.raises(rc.GmshError, match="ends.geo: the script ended Gmsh with Exit"):
            rc.from_gmsh(ends)
        with pytest.raises(rc.GmshError, match=r"broken.geo', line 2: syntax error"):
            rc.from_gmsh(broken)
        catalog = rc.from_gmsh(t1)

        assert capfd.readouterr() == ("", "")
        surface_curves = [r.id for r in catalog[6].bounding_regions]
        assert surface_curves == [17, 5, 9, 13]
        assert sorted(r.id for r in catalog) == [4, 5, 6, 8, 9, 12, 13, 16, 17]
        assert {number: signal.getsignal(number) for number in signal.valid_signals()} == handlers
        assert gmsh.model.getCurrent() == "mine"
        assert gmsh.model.getEntities() == [(0, 1)]
        assert gmsh.option.getNumber("Geometry.Tolerance") == 1e-9
        assert gmsh.option.getNumber("General.Terminal") == 0
    finally:
        gmsh.finalize()
        signal.signal(signal.SIGINT, previous_interrupt)


# A stand-in for Gmsh's module in the child, found first through PYTHONPATH.
# A crash is an abort: a sanitizer runtime, when preloaded, turns SIGSEGV into an exit status.
CRASHING_GMSH = "import os\ndef initialize(**options):\n    os.abort()\n"
ENDING_GMSH = "import os\ndef initialize(**options):\n    os._exit(3)\n"
ABSENT_GMSH = "raise ImportError('no Gmsh in this stand-in')\n"


@pytest.mark.parametrize(
    "stand_in, error, message",
    [
        (CRASHING_GMSH, rc.GmshError, r"t1.geo: Gmsh crashed while reading it \(SIGABRT\)"),
        (ENDING_GMSH, rc.GmshError, r"process ended without an answer \(exit status 3\)"),
        (ABSENT_GMSH, ImportError, "Gmsh's Python module cannot be imported: no Gmsh"),
    ],
    ids=["crash", "ended", "no module"],
)
def test_a_child_without_a_working_gmsh_is_an_exception(
    stand_in, error, message, tmp_path, monkeypatch
):
    t1 = tutorial("t1.geo", tmp_path)
    (tmp_path / "modules").mkdir()
    (tmp_path / "modules" / "gmsh.py").write_text(stand_in)
    monkeypatch.setenv("PYTHONPATH", str(tmp_path / "modules"))
    with pytest.raises(error, match=message):
        rc.from_gmsh(t1)


def running_with(argument):
    """The processes whose command line holds `argument`."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                if os.fsencode(argument) in cmdline.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            pass  # ended meanwhile
    return found


def test_a_script_that_runs_too_long_is_stopped(tmp_path):
    endless = script(
        tmp_path, "endless.geo", "For i In {1:100000}\n  For j In {1:100000}\n  EndFor\nEndFor\n"
    )
    started = time.monotonic()
    with pytest.raises(TimeoutError, match="endless.geo: Gmsh did not finish reading it within"):
        rc.from_gmsh(endless, timeout=0.5)
    assert time.monotonic() - started < 10
    assert running_with(str(endless)) == [], "the child was left running"


@pytest.mark.parametrize(
    "name, error, message",
    [(".", IsADirectoryError, "is a folder"), ("absent.geo", FileNotFoundError, "No such file")],
)
def test_what_is_no_file_is_refused_before_gmsh_runs(name, error, message, tmp_path):
    with pytest.raises(error, match=message) as raised:
        rc.from_gmsh(tmp_path / name)
    assert raised.value.filename == str(tmp_path / name)


@pytest.mark.parametrize(
    "name, text, message",
    [
        ("empty.geo", "", "empty.geo: empty file \\(0 bytes\\)"),
        (
            "catalog.json",
            '{"regions": []}',
            "catalog.json: a catalog document, not a model: .*from_json",
        ),
        ("CATALOG.JSON", "{}", "CATALOG.JSON: a catalog document"),
    ],
)
def test_what_is_no_model_is_refused_before_gmsh_runs(name, text, message, tmp_path, monkeypatch):
    monkeypatch.setattr(rc._gmsh, "_READER", str(tmp_path / "no-reader.py"))
    with pytest.raises(ValueError, match=message):
        rc.from_gmsh(script(tmp_path, name, text))


@pytest.mark.skipif(os.geteuid() == 0, reason="root reads every file")
def test_a_file_that_cannot_be_opened_is_the_callers_own_error(tmp_path):
    locked = tutorial("t1.geo", tmp_path)
    locked.chmod(0)
    with pytest.raises(PermissionError):
        rc.from_gmsh(locked)


def test_a_path_is_an_argument_never_shell_text(tmp_path, monkeypatch):
    odd = "-t1 $(touch touched) ; 'x'.geo"
    (tmp_path / odd).write_bytes(tutorial("t1.geo", tmp_path).read_bytes())
    monkeypatch.chdir(tmp_path)
    assert len(rc.from_gmsh(odd)) == 9
    assert not (tmp_path / "touched").exists()


def model_answer():
    """The answer of the child for a square: four points, four curves, one surface, one group."""
    arrays = {
        "dimensions": np.array([0, 0, 1, 2], "<i4"),
        "tags": np.array([1, 2, 1, 1], "<i4"),
        "boundary_offsets": np.array([0, 0, 0, 2, 3], "<i8"),
        "boundary_positions": np.array([0, 1, 2], "<i8"),
        "group_offsets": np.array([0, 0, 0, 0, 1], "<i8"),
        "group_tags": np.array([9], "<i4"),
    }
    model = _gmsh_reader.GmshModel(arrays, ["", "", "", "face"], {(2, 9): "skin"})
    return _gmsh_reader.encode(model)


def test_the_answer_reads_back_and_a_damaged_one_is_refused():
    answer = model_answer()
    model = _gmsh_reader.decode(answer)
    assert model.boundary_positions.tolist() == [0, 1, 2] and model.names[3] == "face"
    assert model.group_names == {(2, 9): "skin"}
    header, _, arrays = answer.partition(b"\n")
    damaged = [
        answer[:-1],
        answer + b"\0",
        b"not json\n" + arrays,
        header.replace(b"gmsh model 1", b"gmsh model 2") + b"\n" + arrays,
        header.replace(b'"lengths": [4, 4, 5, 3', b'"lengths": [4, 4, 5, -3') + b"\n" + arrays,
        header.replace(b"[[2, 9,", b"[[1, 9,") + b"\n" + arrays,
        header.replace(b', "face"]', b"]") + b"\n" + arrays,
    ]
    for text in damaged:
        with pytest.raises(_gmsh_reader.MalformedAnswer):
            _gmsh_reader.decode(text)
