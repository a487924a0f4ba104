#!/usr/bin/env python3
"""The layer check on a small tree of its own: which includes it lets through
and which it reports.

    check_layers_test.py
"""

import importlib.util
import os
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check-layers.py")
SPEC = importlib.util.spec_from_file_location("check_layers", SCRIPT)
check_layers = importlib.util.module_from_spec(SPEC)
SPEC.loader.exec_module(check_layers)

# Headers every case may include.
HEADERS = [
    "platform/rtl/Exception.h",
    "platform/rtl/testing/RussianQtEnvironment.h",
    "platform/outside/Pelmora/Pelmora.h",
    "platform/data/DataSet.h",
    "platform/vcl/Forms.h",
    "platform/vcl/testing/WindowChecks.h",
    "platform/ora/OraSession.h",
    "platform/xls/Workbook.h",
    "platform/outside/Dastrel/Dastrel.h",
    "platform/outside/tests/LoopbackSmtp.h",
    "server/ServerDatabase.h",
    "Source/ComUnits/uParams.h",
    "Source/FormReposit/uBaseForm.h",
    "Source/FormReposit/tests/FormServerFixture.h",
    "QEL_FormReposit/uServiceFrame.h",
    "R_Pos/uFrm_Pos.h",
    "R_Cards/uFrm_Cards.h",
    "R_Cards/tests/CardsServerTest.h",
    "host/ConsoleHost.h",
]

# (including file, include as written, reported?)
CASES = [
    # down the order, as the build's include folders name them
    ("platform/data/DataSet.cpp", "rtl/Exception.h", False),
    ("platform/vcl/Forms.cpp", "Pelmora/Pelmora.h", False),
    ("platform/outside/Dastrel/Dastrel.cpp", "xls/Workbook.h", False),
    ("Source/ComUnits/uParams.cpp", "Dastrel/Dastrel.h", False),
    ("R_Pos/uFrm_Pos.cpp", "uServiceFrame.h", False),
    ("host/ConsoleHost.cpp", "server/ServerDatabase.h", False),
    # a file of the own folder, relative paths
    ("platform/vcl/Forms.cpp", "Forms.h", False),
    ("R_Pos/tests/PosTest.cpp", "../../Source/FormReposit/tests/FormServerFixture.h", False),
    # tests: their own layer, lower ones, the test support of both, the server
    ("platform/vcl/tests/FormTest.cpp", "vcl/testing/WindowChecks.h", False),
    ("Source/FormReposit/tests/BaseTest.cpp", "../../../platform/outside/tests/LoopbackSmtp.h", False),
    ("Source/ComUnits/tests/ParamsTest.cpp", "server/ServerDatabase.h", False),
    ("host/tests/ServiceLib.cpp", "QEL_FormReposit/uServiceFrame.h", False),
    ("bench/pos/PosBench.cpp", "R_Cards/tests/CardsServerTest.h", False),
    # up the order
    ("platform/rtl/Exception.cpp", "vcl/Forms.h", True),
    ("platform/outside/Pelmora/Pelmora.cpp", "vcl/Forms.h", True),
    ("platform/data/DataSet.cpp", "ora/OraSession.h", True),
    ("platform/xls/Workbook.cpp", "vcl/Forms.h", True),
    ("platform/vcl/Forms.cpp", "Dastrel/Dastrel.h", True),
    ("platform/ora/OraSession.cpp", "../../Source/ComUnits/uParams.h", True),
    ("server/ServerDatabase.cpp", "vcl/Forms.h", True),
    ("Source/ComUnits/uParams.cpp", "uBaseForm.h", True),
    ("Source/ComUnits/uParams.cpp", "server/ServerDatabase.h", True),
    ("host/ConsoleHost.cpp", "uParams.h", True),
    # beside: one plug-in includes no other
    ("R_Pos/uFrm_Pos.cpp", "uFrm_Cards.h", True),
    # test support, from a program's own file or from a lower layer's tests
    ("platform/vcl/Forms.cpp", "vcl/testing/WindowChecks.h", True),
    ("R_Pos/uFrm_Pos.cpp", "../Source/FormReposit/tests/FormServerFixture.h", True),
    ("Source/FormReposit/tests/BaseTest.cpp", "../../R_Cards/tests/CardsServerTest.h", True),
    # a file in no layer
    ("tools/Tool.cpp", "rtl/Exception.h", True),
]


def make_tree(root, files):
    for relative, text in files.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as out:
            out.write(text)


class CheckLayersTest(unittest.TestCase):
    def test_each_include_is_let_through_or_reported(self):
        for including, include, reported in CASES:
            with self.subTest(including=including, include=include), tempfile.TemporaryDirectory() as root:
                files = {header: "#pragma once\n" for header in HEADERS}
                files[including] = f'#include <QString>\n\n#include "{include}"\n'
                make_tree(root, files)
                found = check_layers.violations(root)
                self.assertEqual(bool(found), reported, found)
                if reported:
                    self.assertEqual(len(found), 1, found)
                    self.assertTrue(found[0].startswith(including + ":"), found)

    def test_a_name_two_folders_hold_is_reported(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {
                "Source/ComUnits/uShared.h": "",
                "ComDBForm/uShared.h": "",
                "R_Pos/uFrm_Pos.cpp": '#include "uShared.h"\n',
            })
            found = check_layers.violations(root)
            self.assertEqual(len(found), 1, found)
            self.assertIn("give its folder", found[0])


if __name__ == "__main__":
    sys.exit(unittest.main())
