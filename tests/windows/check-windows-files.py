#!/usr/bin/python3
"""Checks what Windows shows of our files, from Linux.

  check-windows-files.py version FILE VERSION [Key=Value...]
      FILE carries a version resource with FileVersion, ProductVersion,
      CompanyName and LegalCopyright, its fixed version VERSION.0, and each
      Key=Value given.
  check-windows-files.py manifest FILE TEXT...
      FILE's manifest resource holds each TEXT.
  check-windows-files.py winget FOLDER SCHEMA_FOLDER INSTALLER ARCHITECTURE
      The three manifest files in FOLDER pass winget's schemas, and name
      INSTALLER with its SHA-256 for ARCHITECTURE, per user and silent.
"""
import hashlib
import json
import os
import sys

import jsonschema
import pefile
import yaml


def fail(message):
    sys.exit(f"FAIL: {message}")


def version_strings(path):
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    strings = {}
    for info in getattr(pe, "FileInfo", None) or []:
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    fixed = getattr(pe, "VS_FIXEDFILEINFO", None)
    if fixed:
        fixed = fixed[0]
        numbers = (fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                   fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF)
        strings["(fixed)"] = ".".join(map(str, numbers))
    return strings


def check_version(path, version, pairs):
    strings = version_strings(path)
    name = os.path.basename(path)
    if not strings:
        fail(f"{name} has no version resource")
    expected = {"FileVersion": version, "ProductVersion": version, "(fixed)": version + ".0"}
    expected.update(pair.split("=", 1) for pair in pairs)
    for key, value in expected.items():
        if strings.get(key) != value:
            fail(f"{name}: {key} is {strings.get(key)!r}, not {value!r}")
    for key in ("CompanyName", "LegalCopyright"):
        if not strings.get(key):
            fail(f"{name} has no {key}")
    print(f"{name}: {strings['FileDescription']!r} {version}, {strings['LegalCopyright']}")


def check_manifest(path, texts):
    pe = pefile.PE(path, fast_load=True)
    pe.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    manifests = []
    for kind in getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None).entries:
        if kind.id != pefile.RESOURCE_TYPE["RT_MANIFEST"]:
            continue
        for name in kind.directory.entries:
            for language in name.directory.entries:
                data = language.data.struct
                manifests.append(pe.get_data(data.OffsetToData, data.Size).decode("utf-8"))
    if not manifests:
        fail(f"{os.path.basename(path)} has no manifest")
    for text in texts:
        if not any(text in manifest for manifest in manifests):
            fail(f"the manifest of {os.path.basename(path)} lacks {text}")
    print(f"{os.path.basename(path)}: manifest with {', '.join(texts)}")


def check_winget(folder, schemas, installer, architecture):
    kinds = {"ipblocks.ipblocks.yaml": "version",
             "ipblocks.ipblocks.installer.yaml": "installer",
             "ipblocks.ipblocks.locale.en-US.yaml": "defaultLocale"}
    documents = {}
    for file, kind in kinds.items():
        with open(os.path.join(folder, file), encoding="utf-8") as stream:
            document = yaml.safe_load(stream)
        with open(os.path.join(schemas, f"manifest.{kind}.1.10.0.json"), encoding="utf-8") as stream:
            schema = json.load(stream)
        try:
            jsonschema.validate(document, schema)
        except jsonschema.ValidationError as error:
            fail(f"{file} does not follow winget's schema: {error.message}")
        documents[kind] = document
    versions = {document["PackageVersion"] for document in documents.values()}
    if len(versions) != 1:
        fail(f"the manifest files name versions {versions}")
    manifest = documents["installer"]
    with open(installer, "rb") as stream:
        digest = hashlib.sha256(stream.read()).hexdigest().upper()
    entries = manifest["Installers"]
    if [(e["Architecture"], e["InstallerSha256"], os.path.basename(e["InstallerUrl"]))
            for e in entries] != [(architecture, digest, os.path.basename(installer))]:
        fail(f"the installer manifest names {entries}, not {os.path.basename(installer)} "
             f"({architecture}, {digest})")
    if (manifest["InstallerType"], manifest["Scope"], manifest["InstallerSwitches"]["Silent"]) != (
            "nullsoft", "user", "/S"):
        fail("the installer is not described as NSIS, per user, silent with /S")
    print(f"winget manifest {versions.pop()}: valid, {architecture}, SHA-256 {digest[:12]}…")


def main(argv):
    if len(argv) >= 4 and argv[1] == "version":
        check_version(argv[2], argv[3], argv[4:])
    elif len(argv) >= 4 and argv[1] == "manifest":
        check_manifest(argv[2], argv[3:])
    elif len(argv) == 6 and argv[1] == "winget":
        check_winget(*argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
