"""Every test runs with a registry of its own (never the user's), and against
the package of the build tree (PYTHONPATH, set by ctest)."""

import os
import tempfile

_REGISTRY_DIR = tempfile.TemporaryDirectory(prefix="orvalex-pytest-")
os.environ["ORVALEX_REGISTRY"] = os.path.join(_REGISTRY_DIR.name, "registry.txt")
