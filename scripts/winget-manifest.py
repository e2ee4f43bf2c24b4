#!/usr/bin/env python3
"""Writes winget's manifest (version, installer and default locale files)
for one or more Windows installers of a release, each given as
FILE:ARCHITECTURE:PRODUCT_CODE (x64 or x86; the uninstall entry's name).

usage: winget-manifest.py OUT_DIR VERSION RELEASE_DATE HOMEPAGE DOWNLOAD_URL
                          BUGTRACKER_URL INSTALLER...
"""
import hashlib
import json
import os
import sys

IDENTIFIER = "ipblocks.ipblocks"
MANIFEST_VERSION = "1.10.0"


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for chunk in iter(lambda: file.read(1 << 16), b""):
            digest.update(chunk)
    return digest.hexdigest().upper()


def emit(value, indent=""):
    """YAML for plain data: JSON's quoted strings are YAML strings too."""
    lines = []
    if isinstance(value, dict):
        for key, item in value.items():
            if isinstance(item, (dict, list)):
                lines.append(f"{indent}{key}:")
                lines.extend(emit(item, indent + "  "))
            else:
                lines.append(f"{indent}{key}: {json.dumps(item, ensure_ascii=False)}")
    else:
        for item in value:
            if not isinstance(item, (dict, list)):
                lines.append(f"{indent}- {json.dumps(item, ensure_ascii=False)}")
                continue
            nested = emit(item, indent + "  ")
            lines.append(f"{indent}- {nested[0].lstrip()}")
            lines.extend(nested[1:])
    return lines


def write(folder, name, kind, body):
    header = f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}.{MANIFEST_VERSION}.schema.json\n"
    body = {"PackageIdentifier": IDENTIFIER, **body,
            "ManifestType": kind, "ManifestVersion": MANIFEST_VERSION}
    with open(os.path.join(folder, name), "w", encoding="utf-8") as file:
        file.write(header + "\n" + "\n".join(emit(body)) + "\n")


def main(argv):
    if len(argv) < 8:
        sys.exit(__doc__)
    folder, version, date, homepage, download, bugtracker = argv[1:7]
    os.makedirs(folder, exist_ok=True)
    installers = []
    for spec in argv[7:]:
        path, architecture, product_code = spec.rsplit(":", 2)
        installers.append({
            "Architecture": architecture,
            "InstallerUrl": download.rstrip("/") + "/" + os.path.basename(path),
            "InstallerSha256": sha256(path),
            "ProductCode": product_code,
        })
    write(folder, f"{IDENTIFIER}.yaml", "version",
          {"PackageVersion": version, "DefaultLocale": "en-US"})
    write(folder, f"{IDENTIFIER}.installer.yaml", "installer", {
        "PackageVersion": version,
        "InstallerType": "nullsoft",
        "Scope": "user",
        "InstallModes": ["interactive", "silent", "silentWithProgress"],
        "InstallerSwitches": {"Silent": "/S", "SilentWithProgress": "/S"},
        "UpgradeBehavior": "install",
        "ReleaseDate": date,
        "Installers": installers,
    })
    write(folder, f"{IDENTIFIER}.locale.en-US.yaml", "defaultLocale", {
        "PackageVersion": version,
        "PackageLocale": "en-US",
        "Publisher": "The ipblocks developers",
        "PackageName": "ipblocks",
        "PackageUrl": homepage,
        "PublisherSupportUrl": bugtracker,
        "License": "MIT",
        "ShortDescription": "Works out the IPv4 address blocks that hold an address",
        "Moniker": "ipblocks",
        "Tags": ["ipv4", "subnet", "cidr", "network"],
    })


if __name__ == "__main__":
    main(sys.argv)
