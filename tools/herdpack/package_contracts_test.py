#!/usr/bin/env python3
"""The packages that herdpack writes, read as each contest system reads them.

problemtools and CMS load their YAML with PyYAML's safe_load, so the values
here have the types that their loaders see (a bare 0 is an int, not the
string that CMS splits at commas). DOMjudge's PHP loader reads the same
YAML types for these files. Each check states the rule of the system's
source that it follows.

Usage: package_contracts_test.py HERDPACK SAMPLES_DIR
"""
import os
import re
import subprocess
import sys
import tempfile
import unittest
import uuid
import zipfile

try:
    import yaml
except ImportError:
    sys.exit("package_contracts_test: needs python3 with the yaml module (Debian: python3-yaml)")

HERDPACK = ""
SAMPLES = ""

# problemtools' legacy problem.yaml fields and licenses, its test group
# keys and its submission folders.
KATTIS_FIELDS = {"problem_format_version", "type", "name", "uuid", "author", "source", "source_url",
                 "license", "rights_owner", "limits", "validation", "validator_flags", "grading", "keywords"}
KATTIS_LICENSES = {"unknown", "public domain", "cc0", "cc by", "cc by-sa", "educational", "permission"}
KATTIS_GROUP_KEYS = {"input_validator_flags", "output_validator_flags", "on_reject", "grading",
                     "grader_flags", "accept_score", "reject_score", "range"}
KATTIS_VERDICT_FOLDERS = {"accepted", "partially_accepted", "wrong_answer", "run_time_error",
                          "time_limit_exceeded"}
# DOMjudge: the grader flags that it knows, how it turns a submission
# folder into a result, and the extensions of its C++.
DOMJUDGE_GRADER_FLAGS = {"sum", "max", "min", "avg", "ignore_sample"}
DOMJUDGE_RESULT_REMAP = {"ACCEPTED": "CORRECT", "WRONG_ANSWER": "WRONG-ANSWER",
                         "TIME_LIMIT_EXCEEDED": "TIMELIMIT", "RUN_TIME_ERROR": "RUN-ERROR"}
DOMJUDGE_CPP_EXTENSIONS = {"cpp", "cc", "cxx", "c++"}


def herdpack(out, fmt, *options, samples=("four-cows.in",)):
    argv = [HERDPACK, "--format", fmt, "--out", out]
    for sample in samples:
        argv += ["--sample", os.path.join(SAMPLES, sample)]
    argv += list(options) + [os.path.join(SAMPLES, "herds")]
    done = subprocess.run(argv, capture_output=True, text=True)
    if done.returncode != 0:
        raise AssertionError("herdpack failed: " + done.stderr)
    return out


def load(path):
    with open(path, encoding="utf-8") as f:
        return yaml.safe_load(f)


def secret_herds():
    return len([n for n in os.listdir(os.path.join(SAMPLES, "herds")) if n.endswith(".in")])


class Scratch(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.dir = self.scratch.name

    def tearDown(self):
        self.scratch.cleanup()


class KattisPackage(Scratch):
    def test_problem_yaml_has_a_stable_uuid_and_only_fields_that_problemtools_knows(self):
        first = load(os.path.join(herdpack(os.path.join(self.dir, "a"), "kattis"), "problem.yaml"))
        again = load(os.path.join(herdpack(os.path.join(self.dir, "b"), "kattis"), "problem.yaml"))
        other = load(os.path.join(herdpack(os.path.join(self.dir, "c"), "kattis", "--name", "cows"),
                                  "problem.yaml"))
        self.assertLessEqual(set(first), KATTIS_FIELDS)
        self.assertEqual(first["type"], "scoring")
        self.assertEqual(first["validation"], "custom interactive score")
        self.assertIsInstance(first["name"], str)
        self.assertIsInstance(first["limits"]["memory"], int)
        self.assertEqual(uuid.UUID(first["uuid"]).version, 5)
        self.assertEqual(first["uuid"], again["uuid"])
        self.assertNotEqual(first["uuid"], other["uuid"])
        # No license unless the rights owner names one.
        self.assertNotIn("license", first)

    def test_license_rights_owner_and_language_as_given(self):
        pkg = herdpack(os.path.join(self.dir, "p"), "kattis", "--license", "cc by-sa",
                       "--rights-owner", "Farmer: \"Jo\" # 1", "--language", "pt-BR",
                       "--title", "Cows: # the \"best\"\n\t\\")
        problem = load(os.path.join(pkg, "problem.yaml"))
        self.assertIn(problem["license"], KATTIS_LICENSES)
        self.assertEqual(problem["license"], "cc by-sa")
        self.assertEqual(problem["rights_owner"], "Farmer: \"Jo\" # 1")
        self.assertEqual(problem["name"], "Cows: # the \"best\"\n\t\\")
        # problemtools finds statements by this file name.
        statements = os.listdir(os.path.join(pkg, "problem_statement"))
        self.assertEqual(statements, ["problem.pt-BR.tex"])
        self.assertRegex(statements[0], r"^problem(\.([a-z]{2,3}|[a-z]{2}-[A-Z]{2}))?\.tex$")

    def test_every_group_continues_after_a_rejected_herd_and_has_its_full_score_as_range(self):
        pkg = herdpack(os.path.join(self.dir, "p"), "kattis",
                       samples=("four-cows.in", "six-cows.in"))
        herds = {"data": secret_herds(), "data/sample": 2, "data/secret": secret_herds()}
        for group, count in herds.items():
            with self.subTest(group=group):
                config = load(os.path.join(pkg, group, "testdata.yaml"))
                self.assertLessEqual(set(config), KATTIS_GROUP_KEYS)
                self.assertEqual(config["on_reject"], "continue")
                flags = config["grader_flags"].split()
                self.assertIn("accept_if_any_accepted", flags)
                # Only the top group may ignore the samples.
                self.assertEqual("ignore_sample" in flags, group == "data")
                self.assertEqual([float(x) for x in config["range"].split()], [0.0, 10.0 * count])

    def test_submissions_lie_in_verdict_folders_with_an_accepted_one(self):
        pkg = herdpack(os.path.join(self.dir, "p"), "kattis")
        folders = os.listdir(os.path.join(pkg, "submissions"))
        self.assertLessEqual(set(folders), KATTIS_VERDICT_FOLDERS)
        self.assertIn("accepted", folders)
        for folder in folders:
            for name in os.listdir(os.path.join(pkg, "submissions", folder)):
                self.assertTrue(name.endswith(".cpp"), name)


class DomjudgeZip(Scratch):
    def setUp(self):
        super().setUp()
        self.zip = zipfile.ZipFile(herdpack(os.path.join(self.dir, "herd.zip"), "domjudge"))

    def tearDown(self):
        self.zip.close()
        super().tearDown()

    def yaml(self, name):
        return yaml.safe_load(self.zip.read(name).decode("utf-8"))

    def test_problem_yaml_names_a_scoring_interactive_problem(self):
        problem = self.yaml("problem.yaml")
        # DOMjudge splits type at blanks and takes validation only as one of three.
        self.assertLessEqual({"scoring", "interactive"}, set(problem["type"].split(" ")))
        self.assertIn(problem["validation"], {"custom", "custom interactive", "custom multi-pass"})

    def test_parent_and_secret_groups_sum_and_continue_after_a_rejected_herd(self):
        # The importer sets the problem's parent group from data/testdata.yaml
        # alone; a group without on_reject: continue stops at its first
        # rejected herd.
        for name in ("data/testdata.yaml", "data/secret/testdata.yaml"):
            with self.subTest(group=name):
                config = self.yaml(name)
                self.assertEqual(config["on_reject"], "continue")
                flags = config["grader_flags"].split()
                self.assertIn("sum", flags)
                self.assertLessEqual(set(flags), DOMJUDGE_GRADER_FLAGS)

    def test_jury_submissions_name_the_result_of_their_folder_and_a_score(self):
        submissions = [n for n in self.zip.namelist() if n.startswith("submissions/")]
        self.assertTrue(submissions)
        for name in submissions:
            with self.subTest(submission=name):
                parts = name.split("/")
                # One file directly in a result folder is one submission.
                self.assertEqual(len(parts), 3)
                self.assertIn(parts[2].rsplit(".", 1)[1], DOMJUDGE_CPP_EXTENSIONS)
                folder = parts[1].strip().upper()
                folder_result = DOMJUDGE_RESULT_REMAP.get(folder, folder)
                source = self.zip.read(name).decode("utf-8")
                annotations = {}
                for tag in ("@EXPECTED_RESULTS@: ", "@EXPECTED_SCORE@: "):
                    # DOMjudge refuses a source that names either twice.
                    self.assertEqual(source.lower().count(tag.lower()), 1, tag)
                    start = source.lower().index(tag.lower()) + len(tag)
                    annotations[tag] = source[start:source.index("\n", start)].strip()
                # A result other than the folder's is refused at import.
                self.assertEqual(annotations["@EXPECTED_RESULTS@: "], folder_result)
                self.assertRegex(annotations["@EXPECTED_SCORE@: "], r"^[0-9]+$")


class CmsTask(Scratch):
    def task(self, *options, samples=("four-cows.in",)):
        folder = herdpack(os.path.join(tempfile.mkdtemp(dir=self.dir), "herd"), "cms", *options,
                          samples=samples)
        return folder, load(os.path.join(folder, "task.yaml"))

    def test_public_testcases_is_a_string_of_test_numbers_for_any_number_of_samples(self):
        cases = {("four-cows.in",): "0", ("four-cows.in", "six-cows.in"): "0,1"}
        for samples, numbers in cases.items():
            with self.subTest(samples=samples):
                folder, task = self.task(samples=samples)
                # The loader takes len() of it and splits it at commas.
                self.assertIsInstance(task["public_testcases"], str)
                self.assertEqual(task["public_testcases"], numbers)
                for number in task["public_testcases"].split(","):
                    self.assertLess(int(number.strip()), task["n_input"])

    def test_without_samples_no_test_is_public(self):
        _, task = self.task(samples=())
        self.assertNotIn("public_testcases", task)

    def test_fields_have_the_types_that_the_loader_reads(self):
        folder, task = self.task("--language", "de")
        self.assertEqual(task["primary_language"], "de")
        self.assertEqual(task["name"], "herd")
        self.assertIsInstance(task["n_input"], int)
        self.assertEqual(task["n_input"], len(os.listdir(os.path.join(folder, "input"))))
        self.assertIsInstance(task["time_limit"], float)
        self.assertIsInstance(task["memory_limit"], int)
        self.assertEqual(task["user_io"], "std_io")
        self.assertTrue(os.access(os.path.join(folder, "check", "manager"), os.X_OK))

    def test_statement_is_filed_under_english_by_default(self):
        _, task = self.task()
        self.assertEqual(task["primary_language"], "en")

    def test_sol_holds_nothing_that_the_loader_would_take_as_a_grader_stub_or_header(self):
        folder, _ = self.task()
        for name in os.listdir(os.path.join(folder, "sol")):
            with self.subTest(name=name):
                self.assertNotRegex(name, r"^(grader|stub)\.")
                self.assertFalse(name.endswith(".h") or name.endswith("lib.pas"), name)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    HERDPACK, SAMPLES = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0]], verbosity=2)
