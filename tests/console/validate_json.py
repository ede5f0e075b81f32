#!/usr/bin/python3
"""Checks the JSON documents TidewallCmd printed during the console tests
against their schemas in docs/schema/, with Debian's python3-jsonschema.

    validate_json.py SCHEMA_FOLDER OUTPUT_FOLDER KIND...

Each file below OUTPUT_FOLDER is one document a test kept; its schema is the
error document's when it carries "errors", else its command's. Every KIND
named ("scan", "list", "backups list", "schedule list", "error") must have been seen at least
once, so a schema no test reaches fails. Each schema must also refuse its
first document without "schema", so a schema that checks nothing fails too.
"""
import json
import pathlib
import sys

import jsonschema

SCHEMA_FILES = {"scan": "scan.json", "list": "list.json", "backups list": "backups-list.json",
                "schedule list": "schedule-list.json", "error": "error.json"}


def kind_of(document):
    if isinstance(document, dict) and "errors" in document:
        return "error"
    return document.get("command") if isinstance(document, dict) else None


def main():
    schema_folder, output_folder, required = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3:]
    validators = {}
    for kind, name in SCHEMA_FILES.items():
        schema = json.loads((schema_folder / name).read_text(encoding="utf-8"))
        jsonschema.Draft202012Validator.check_schema(schema)
        validators[kind] = jsonschema.Draft202012Validator(schema)

    failures, seen = [], {}
    files = sorted(output_folder.rglob("*.json")) if output_folder.is_dir() else []
    for path in files:
        name = path.relative_to(output_folder)
        try:
            document = json.loads(path.read_text(encoding="utf-8"))
        except ValueError as error:
            failures.append(f"{name}: not JSON: {error}")
            continue
        kind = kind_of(document)
        if kind not in validators:
            failures.append(f"{name}: no schema for a document of command {kind!r}")
            continue
        for error in validators[kind].iter_errors(document):
            failures.append(f"{name} ({SCHEMA_FILES[kind]}): {'/'.join(map(str, error.absolute_path))}: {error.message}")
        seen.setdefault(kind, document)

    for kind in required:
        if kind not in seen:
            failures.append(f"no test printed a document of kind {kind!r}")
        else:
            stripped = {key: value for key, value in seen[kind].items() if key != "schema"}
            if validators[kind].is_valid(stripped):
                failures.append(f"{SCHEMA_FILES[kind]} takes a document without \"schema\"")

    for failure in failures:
        print(failure)
    print(f"{len(files)} documents checked against {len(validators)} schemas, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
