# What the explorer page's browser tests share: regioncat run as a user runs it, and one headless
# Chromium for the session, driven by Selenium. Settings come from the environment (the ctest entry
# sets them): REGIONCAT_PROGRAM, REGIONCAT_SAMPLES (the unpacked Gmsh samples), REGIONCAT_ARTEFACTS
# (screenshots and timings), and optionally REGIONCAT_JSON_DOCUMENTS (kept for the schema check),
# REGIONCAT_CHROMIUM and REGIONCAT_CHROMEDRIVER (else chromium and chromedriver from PATH).
import json
import os
import pathlib
import shutil
import subprocess

import pytest
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait


def setting(name):
    value = os.environ.get(name)
    if not value:
        pytest.exit(f"{name} is not set: run these tests through ctest", returncode=2)
    return value


def program_on_path(variable, names):
    if os.environ.get(variable):
        return os.environ[variable]
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    pytest.exit(
        f"none of {', '.join(names)} on PATH and {variable} not set (tools/install-dependencies.sh)",
        returncode=2,
    )


class Regioncat:
    """Runs regioncat: each page comes with the JSON document that --json prints for the same model."""

    def __init__(self, program, folder, json_documents):
        self.program = program
        self.folder = folder
        self.json_documents = json_documents

    def page(self, model, *options):
        name = pathlib.Path(model).stem
        page = self.folder / f"{name}{len(list(self.folder.glob(name + '*.html')))}.html"
        written = subprocess.run(
            [self.program, "--html", str(page), *options, str(model)],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE,
            text=True,
            timeout=300,
        )
        assert written.returncode == 0, written.stderr
        printed = subprocess.run(
            [self.program, "--json", str(model)], capture_output=True, text=True, timeout=300
        )
        assert printed.returncode == 0, printed.stderr
        if self.json_documents:
            self.json_documents.mkdir(parents=True, exist_ok=True)
            (self.json_documents / f"browser-{page.stem}.json").write_text(
                printed.stdout, encoding="utf-8"
            )
        return page, json.loads(printed.stdout)


@pytest.fixture(scope="session")
def samples():
    return pathlib.Path(setting("REGIONCAT_SAMPLES"))


@pytest.fixture(scope="session")
def artefacts():
    folder = pathlib.Path(setting("REGIONCAT_ARTEFACTS"))
    folder.mkdir(parents=True, exist_ok=True)
    return folder


@pytest.fixture(scope="session")
def regioncat(tmp_path_factory):
    documents = os.environ.get("REGIONCAT_JSON_DOCUMENTS")
    return Regioncat(
        setting("REGIONCAT_PROGRAM"),
        tmp_path_factory.mktemp("pages"),
        pathlib.Path(documents) if documents else None,
    )


@pytest.fixture(scope="session")
def browser(tmp_path_factory):
    options = webdriver.ChromeOptions()
    options.binary_location = program_on_path(
        "REGIONCAT_CHROMIUM", ["chromium", "chromium-browser"]
    )
    for argument in [
        "--headless=new",
        "--disable-gpu",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--window-size=1280,800",
        f"--user-data-dir={tmp_path_factory.mktemp('chromium-profile')}",
    ]:
        options.add_argument(argument)
    # Chromium's sandbox cannot start as root; for anyone else it stays on.
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    service = Service(program_on_path("REGIONCAT_CHROMEDRIVER", ["chromedriver"]))
    driver = webdriver.Chrome(service=service, options=options)
    driver.set_window_size(1280, 800)
    yield driver
    driver.quit()


class Page:
    """A page opened in the browser, with what the browser saw while opening it."""

    def __init__(self, driver, path):
        self.driver = driver
        self.url = path.resolve().as_uri()
        driver.get_log("browser")
        driver.get_log("performance")
        driver.get(self.url)
        WebDriverWait(driver, 60).until(
            lambda d: d.execute_script(
                "return performance.getEntriesByName('regioncat-ready').length > 0"
            )
        )

    def settled(self, seconds=90):
        """Waits for the layout that is running, if any, to end."""
        WebDriverWait(self.driver, seconds, poll_frequency=0.05).until(
            lambda d: d.execute_script("return !document.getElementById('graph').dataset.layout")
        )

    def script(self, code, *arguments):
        return self.driver.execute_script(code, *arguments)

    def requested_urls(self):
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def console_messages(self):
        return [
            entry
            for entry in self.driver.get_log("browser")
            if entry["level"] in ("SEVERE", "WARNING")
        ]


@pytest.fixture
def open_page(browser):
    def opened(path):
        return Page(browser, path)

    return opened
