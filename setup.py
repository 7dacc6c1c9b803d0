"""Builds the extension of the regioncatalog package with CMake (Release), together with the shared
libraries it loads, and puts them all into the package, where RPATH $ORIGIN finds them. The
package's version is the project's, read from project(VERSION) in CMakeLists.txt.
REGIONCATALOG_SANITIZE=ON in the environment builds them all with AddressSanitizer and
UndefinedBehaviorSanitizer instead, in a CMake folder of its own, with line numbers for the reports
and without pybind11's link-time optimisation (a minute of linking); the interpreter then needs the
sanitizer runtimes preloaded (LD_PRELOAD), as tools/run-all-tests.sh does."""

import os
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = os.path.dirname(os.path.abspath(__file__))


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as cmake:
        found = re.search(r"^project\(\w+ VERSION ([0-9.]+)", cmake.read(), re.M)
    if not found:
        raise RuntimeError("CMakeLists.txt: no project(... VERSION ...)")
    return found.group(1)


class CMakeExtension(Extension):
    """The extension module, whose sources CMake knows."""

    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    """Configures the project with the Python extension on and everything else off, builds the
    target python_package and copies its folder (the extension and the libraries) into the package.
    """

    def build_extension(self, extension):
        sanitize = os.environ.get("REGIONCATALOG_SANITIZE", "OFF").upper() in ("ON", "1", "TRUE")
        build = os.path.abspath(
            os.path.join(self.build_temp, "cmake-sanitize" if sanitize else "cmake")
        )
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(4, os.cpu_count() or 1)))
        subprocess.run(
            [
                "cmake",
                "-S",
                ROOT,
                "-B",
                build,
                "-G",
                "Ninja",
                f"-DCMAKE_BUILD_TYPE={'RelWithDebInfo' if sanitize else 'Release'}",
                "-DREGIONCATALOG_BUILD_PYTHON=ON",
                "-DBUILD_TESTING=OFF",
                "-DREGIONCATALOG_BUILD_REGIONCAT=OFF",
                f"-DPython_EXECUTABLE={sys.executable}",
                f"-DREGIONCATALOG_SANITIZE={'ON' if sanitize else 'OFF'}",
            ],
            check=True,
        )
        subprocess.run(
            ["cmake", "--build", build, "--target", "python_package", "-j", jobs], check=True
        )
        staged = os.path.join(build, "python", "package", "regioncatalog")
        target = os.path.dirname(os.path.abspath(self.get_ext_fullpath(extension.name)))
        os.makedirs(target, exist_ok=True)
        for name in os.listdir(staged):
            shutil.copy2(os.path.join(staged, name), os.path.join(target, name))


setup(
    version=project_version(),
    ext_modules=[CMakeExtension("regioncatalog._core")],
    cmdclass={"build_ext": CMakeBuild},
    # The metadata beside the other build products, so that the checkout is left as cloned.
    options={"egg_info": {"egg_base": "build"}},
)
