#!/usr/bin/env python3
"""The release command end to end: scripts/release run on the sample client as a release engineer
runs it, its outputs compared, verified, installed under Wine and checked against the programs.

usage: release_test.py CASE SOURCE_ROOT BUILD_DIR CLIENT_FOLDER
  signed-runs       setup: a certificate with a password-protected key and a release signed with it;
                    then, in build folders of other names, compiled without the compiler cache, its
                    rebuild with the published signatures (ZORVI_SIGNATURES_FROM)
  test-signed-run   setup: a release without a certificate (throwaway test certificate)
  reproducible      the release and its rebuild: the same unsigned programs and archives, the same
                    signed installers; no build path or time stamp in any program
  bad-inputs        each bad input, and a rebuild of another client: a clear message, a non-zero
                    exit, no output and no work left
  test-signed       the test-signed release says so (stderr, release.txt); every signature verifies
  install           the test-signed installer installs with the manifest's silent switches under
                    Wine (exit 0), its Uninstall.exe is signed, and the uninstall entry it writes is
                    the manifest's AppsAndFeaturesEntries in the manifest's scope
  manifest          the manifest against the installers, the uninstall entry the code writes and
                    the exit codes that the installer and the README give
Outputs live under BUILD_DIR/release-tests/.
"""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import yaml

case, source_root, build_dir, client = sys.argv[1:5]
release = os.path.join(source_root, "scripts", "release")
area = os.path.join(build_dir, "release-tests")
archs = ["x86_64", "i686"]
winget_archs = {"x86_64": "x64", "i686": "x86"}
password = "release test pass"
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)
    return condition


def finish():
    if failures:
        print(f"{len(failures)} check(s) failed")
        sys.exit(1)
    print("ok")
    sys.exit(0)


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(77)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def run_release(out, env_changes, client_folder=None, timeout=1800):
    env = {k: v for k, v in os.environ.items() if not k.startswith("ZORVI_SIGN_")}
    env.update(env_changes)
    env = {k: v for k, v in env.items() if v is not None}
    started = time.monotonic()
    p = subprocess.run([release, client_folder or client, out], env=env, capture_output=True,
                       text=True, timeout=timeout)
    return p, time.monotonic() - started


def make_certificate(folder):
    """A self-signed code-signing certificate and its key, encrypted with the test password."""
    os.makedirs(folder, exist_ok=True)
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    env = dict(os.environ, ZORVI_TEST_PASS=password)
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-sha256", "-days", "30",
                    "-keyout", key, "-out", cert, "-passout", "env:ZORVI_TEST_PASS",
                    "-subj", "/CN=Zorvi release test", "-addext", "extendedKeyUsage=codeSigning"],
                   env=env, check=True, capture_output=True)
    return cert, key


def release_txt(out):
    with open(os.path.join(out, "release.txt"), encoding="utf-8") as f:
        return f.read()


def unsigned_sums(out):
    text = release_txt(out)
    section = text.split("unsigned outputs", 1)[1].split("\n\n", 1)[0]
    return dict(reversed(line.split(None, 1)) for line in section.splitlines()[1:])


def manifest(out):
    with open(os.path.join(out, "Tenvale.Zorvi.yaml"), encoding="utf-8") as f:
        return yaml.safe_load(f)


def source(path):
    with open(os.path.join(source_root, path), encoding="utf-8") as f:
        return f.read()


def verify_with_own_certificate(exe):
    """osslsigncode verify, trusting the certificate that the signature carries (the throwaway test
    certificate is gone with the release's work folder); true when the test certificate signed."""
    with tempfile.TemporaryDirectory() as tmp:
        sig, ca = os.path.join(tmp, "sig.pem"), os.path.join(tmp, "ca.pem")
        p = subprocess.run(["osslsigncode", "extract-signature", "-pem", "-in", exe, "-out", sig], capture_output=True)
        if p.returncode != 0:
            return False
        subprocess.run(["openssl", "pkcs7", "-print_certs", "-in", sig, "-out", ca], check=True, capture_output=True)
        p = subprocess.run(["osslsigncode", "verify", "-CAfile", ca, "-in", exe], capture_output=True, text=True)
        return p.returncode == 0 and "Zorvi TEST signing" in p.stdout


def pe_time_stamps(path):
    """The TimeDateStamp fields of a PE file: its file header's and every resource directory's."""
    with open(path, "rb") as f:
        data = f.read()
    u16 = lambda o: int.from_bytes(data[o:o + 2], "little")
    u32 = lambda o: int.from_bytes(data[o:o + 4], "little")
    pe = u32(0x3C)
    sections, optional = u16(pe + 6), pe + 24
    magic = u16(optional)
    rsrc_rva = u32(optional + (112 if magic == 0x20B else 96) + 2 * 8)
    stamps = {"PE header": [u32(pe + 8)], "resource directories": []}
    for i in range(sections):
        h = optional + u16(pe + 20) + 40 * i
        va, raw = u32(h + 12), u32(h + 20)
        if va == rsrc_rva:
            def walk(offset, depth):
                stamps["resource directories"].append(u32(raw + offset + 4))
                count = u16(raw + offset + 12) + u16(raw + offset + 14)
                for e in range(count):
                    target = u32(raw + offset + 16 + 8 * e + 4)
                    if target & 0x80000000 and depth < 3:
                        walk(target & 0x7FFFFFFF, depth + 1)
            walk(0, 0)
    return stamps


def need_client():
    if not os.path.isfile(os.path.join(client, "InstallDir", "Zorvi.exe")):
        skip(f"the sample client {client} is not staged (a build with another payload)")


signed = {name: os.path.join(area, name) for name in ("signed-a", "signed-b")}
test_signed_out = os.path.join(area, "test-signed")
cert_dir = os.path.join(area, "cert")


def test_signed_release():
    if not os.path.isfile(os.path.join(test_signed_out, "release.txt")):
        sys.exit("the test-signed run left no release")
    return test_signed_out


def print_run(name, p, seconds):
    print(f"release run {name}: exit {p.returncode}, {seconds:.0f} s")
    if p.returncode != 0:
        print(p.stdout[-4000:], p.stderr[-4000:])


if case == "signed-runs":
    need_client()
    for folder in list(signed.values()) + [cert_dir]:
        shutil.rmtree(folder, ignore_errors=True)
    cert, key = make_certificate(cert_dir)
    password_file = os.path.join(cert_dir, "password")
    with open(password_file, "w") as f:
        f.write(password + "\n")
    # Both work where releases usually do (build/ of the tree), each in build folders of its own
    # name, and share the compiler cache with the ordinary build, so that the test run stays within
    # its time; ZORVI_RELEASE_TEST_COLD=1 makes the rebuild compile everything afresh, so that not
    # even a cached object can hide a difference.
    runs = [
        ("signed-a", {"ZORVI_SIGN_CERT": cert, "ZORVI_SIGN_KEY": key, "ZORVI_SIGN_PASSWORD": password}),
        ("signed-b", {"ZORVI_SIGNATURES_FROM": signed["signed-a"],
                      "CCACHE_DISABLE": "1" if os.environ.get("ZORVI_RELEASE_TEST_COLD") else None}),
    ]
    for name, env in runs:
        p, seconds = run_release(signed[name], env)
        print_run(name, p, seconds)
        check(p.returncode == 0, f"release {name} failed")
        check("TEST-SIGNED" not in p.stderr, f"release {name} says it is test-signed")
    check("reproduced: both installers are byte-identical" in p.stderr, "the rebuild did not say it reproduced")
    finish()

if case == "test-signed-run":
    need_client()
    shutil.rmtree(test_signed_out, ignore_errors=True)
    p, seconds = run_release(test_signed_out, {})
    print_run("test-signed", p, seconds)
    with open(os.path.join(area, "test-signed.stderr"), "w") as f:
        f.write(p.stderr)
    check(p.returncode == 0, "the test-signed release failed")
    finish()

if case == "reproducible":
    a, b = signed["signed-a"], signed["signed-b"]
    if not (os.path.isfile(os.path.join(a, "release.txt")) and os.path.isfile(os.path.join(b, "release.txt"))):
        sys.exit("the signed runs left no releases")
    sums_a, sums_b = unsigned_sums(a), unsigned_sums(b)
    expected = {f"{arch}/{name}" for arch in archs
                for name in ("Uninstall.exe (unsigned)", "payload.7z", "ZorviSetup.exe (unsigned)")}
    check(set(sums_a) == expected, f"release.txt lists the unsigned outputs {sorted(sums_a)}")
    for name in sorted(expected):
        check(sums_a.get(name) == sums_b.get(name) and sums_a.get(name),
              f"{name} differs between the runs: {sums_a.get(name)} / {sums_b.get(name)}")
    # The rebuild's signatures are the release's, transplanted: they fit, so the signed files agree.
    for arch in archs:
        check(sha256(os.path.join(a, arch, "ZorviSetup.exe")) == sha256(os.path.join(b, arch, "ZorviSetup.exe")),
              f"the signed {arch}/ZorviSetup.exe differs between the runs")
    with open(os.path.join(a, "SHA256SUMS")) as fa, open(os.path.join(b, "SHA256SUMS")) as fb:
        check(fa.read() == fb.read(), "SHA256SUMS differs between the runs")
    # No folder of the build machine in a program (the signed ones hold the unsigned bytes).
    for arch in archs:
        with open(os.path.join(a, arch, "ZorviSetup.exe"), "rb") as f:
            data = f.read()
        for marker in (source_root, "/release."):
            check(marker.encode() not in data and marker.encode("utf-16-le") not in data,
                  f"{arch}/ZorviSetup.exe names the build path {marker}")
    # No time stamp in the PE header or in the resource directories (windres).
    for arch in archs:
        for name, stamps in pe_time_stamps(os.path.join(a, arch, "ZorviSetup.exe")).items():
            check(set(stamps) == {0}, f"{arch}/ZorviSetup.exe: the {name} holds the time stamps {set(stamps)}")
    finish()

if case == "bad-inputs":
    need_client()
    cert, key = os.path.join(cert_dir, "cert.pem"), os.path.join(cert_dir, "key.pem")
    if not os.path.isfile(key):
        sys.exit("the signed runs left no certificate")
    scratch = tempfile.mkdtemp(prefix="bad-inputs.", dir=area)
    no_install_dir = os.path.join(scratch, "no-installdir")
    os.makedirs(os.path.join(no_install_dir, "AppData"))
    garbage = os.path.join(scratch, "garbage.pem")
    with open(garbage, "w") as f:
        f.write("not a certificate\n")
    other_cert, other_key = make_certificate(os.path.join(scratch, "other"))
    not_empty = os.path.join(scratch, "not-empty")
    os.makedirs(not_empty)
    with open(os.path.join(not_empty, "keep.txt"), "w") as f:
        f.write("keep")
    signing = {"ZORVI_SIGN_CERT": cert, "ZORVI_SIGN_KEY": key, "ZORVI_SIGN_PASSWORD": password}
    password_file = os.path.join(cert_dir, "password")
    changed_client = os.path.join(scratch, "changed-client")
    shutil.copytree(client, changed_client, symlinks=True)
    with open(os.path.join(changed_client, "InstallDir", "added.txt"), "w") as f:
        f.write("not in the published release\n")
    cases = [
        # name, client folder, environment, output folder, expected message
        ("missing client folder", os.path.join(scratch, "nowhere"), {}, None, r"client folder .* does not exist"),
        ("folder without InstallDir", no_install_dir, {}, None, r"holds no InstallDir folder"),
        ("unreadable certificate", None, dict(signing, ZORVI_SIGN_CERT=os.path.join(scratch, "none.pem")), None,
         r"certificate .*none\.pem \(ZORVI_SIGN_CERT\) cannot be read"),
        ("certificate file holding no certificate", None, dict(signing, ZORVI_SIGN_CERT=garbage), None,
         r"is not a certificate"),
        ("wrong password", None, dict(signing, ZORVI_SIGN_PASSWORD="wrong"), None,
         r"cannot be read with the password given"),
        ("missing password", None, dict(signing, ZORVI_SIGN_PASSWORD=None), None,
         r"cannot be read with the password given"),
        ("key of another certificate", None, dict(signing, ZORVI_SIGN_CERT=other_cert), None,
         r"does not belong to the certificate"),
        ("output folder not empty", None, {}, not_empty, r"exists and is not empty"),
        # Found only once the first program is signed (with the password from a file): the work
        # folder and the build folders exist by then.
        ("signature not trusted", None, dict(signing, ZORVI_SIGN_PASSWORD=None, ZORVI_SIGN_PASSWORD_FILE=password_file,
                                             ZORVI_SIGN_CAFILE=other_cert), None,
         r"the signature of x86_64/Uninstall\.exe does not verify"),
        # A rebuild whose client differs from the published release's: its Uninstall.exe is the
        # same, its first installer is not.
        ("rebuild of another client", changed_client, {"ZORVI_SIGNATURES_FROM": signed["signed-a"]}, None,
         r"published signature of x86_64/ZorviSetup\.exe does not fit the rebuilt program: not reproduced"),
    ]
    # The runs work where releases usually do, so that the builds they start share the compiler
    # cache; what they leave there is looked for afterwards.
    work = os.path.join(source_root, "build")
    work_before = sorted(n for n in os.listdir(work) if n.startswith("release."))
    for name, folder, env, out, message in cases:
        out = out or os.path.join(scratch, "out", "release")
        before = sorted(os.listdir(out)) if os.path.isdir(out) else None
        p, seconds = run_release(out, env, folder)
        last = p.stderr.strip().splitlines()[-1] if p.stderr.strip() else ""
        check(p.returncode != 0, f"{name}: exit code 0")
        check(re.search(message, last), f"{name}: the last message is {last!r}, not /{message}/")
        after = sorted(os.listdir(out)) if os.path.isdir(out) else None
        check(after == before, f"{name}: the output folder holds {after} (before: {before})")
        check(not os.path.exists(os.path.join(scratch, "out")) or os.listdir(os.path.join(scratch, "out")) == [],
              f"{name}: something was left beside the output folder")
        left = sorted(set(n for n in os.listdir(work) if n.startswith("release.")) - set(work_before))
        check(not left, f"{name}: the work folders {left} were left")
        print(f"{name}: exit {p.returncode} after {seconds:.1f} s: {last}")
    shutil.rmtree(scratch)
    finish()

if case == "test-signed":
    out = test_signed_release()
    with open(os.path.join(area, "test-signed.stderr")) as f:
        stderr = f.read()
    check("TEST-SIGNED" in stderr and "do not publish" in stderr, "the run did not say loudly that it is test-signed")
    text = release_txt(out)
    check("TEST-SIGNED" in text, "release.txt does not say that the release is test-signed")
    check(sorted(os.listdir(out)) == ["SHA256SUMS", "Tenvale.Zorvi.yaml", "i686", "release.txt", "x86_64"],
          f"the release folder holds {sorted(os.listdir(out))}")
    with open(os.path.join(out, "SHA256SUMS")) as f:
        listed = dict(reversed(line.split()) for line in f.read().splitlines())
    for arch in archs:
        exe = os.path.join(out, arch, "ZorviSetup.exe")
        check(listed.get(f"{arch}/ZorviSetup.exe") == sha256(exe), f"SHA256SUMS is wrong for {arch}")
        check(verify_with_own_certificate(exe), f"the signature of {arch}/ZorviSetup.exe does not verify")
    for field in ("version: ", "source commit: ", "SOURCE_DATE_EPOCH: ", "payload x86_64: ", "payload i686: ",
                  "x86_64 compiler: ", "osslsigncode: ", "7zz: "):
        check(field in text, f"release.txt has no {field!r}")
    m = re.search(r"payload x86_64: (\d+) files, (\d+) bytes unpacked", text)
    if check(m, "release.txt gives no file count and size of the payload"):
        files = sum(len(f) for r in ("InstallDir", "AppData", "TEMP", "HZH")
                    for _, _, f in os.walk(os.path.join(client, r)))
        check(int(m.group(1)) == files, f"release.txt counts {m.group(1)} files, the client holds {files}")
    m = re.search(r"source commit: ([0-9a-f]{40})", text)
    head = subprocess.run(["git", "-C", source_root, "rev-parse", "HEAD"], capture_output=True, text=True).stdout.strip()
    check(m and m.group(1) == head, "release.txt names another source commit")
    finish()

if case == "install":
    out = test_signed_release()
    m = manifest(out)
    template = os.path.join(build_dir, "..", "wineprefix-template")
    if not os.path.isdir(template):
        sys.exit("no Wine prefix template (scripts/test makes it)")
    prefix = os.path.join(area, "wineprefix")
    shutil.rmtree(prefix, ignore_errors=True)
    shutil.copytree(template, prefix, symlinks=True)
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    try:
        folder = r"C:\Zorvi Release"
        switches = m["InstallerSwitches"]
        args = switches["Silent"] + " " + switches["InstallLocation"].replace("<INSTALLPATH>", folder)
        # The switches as WinGet hands them over: one command line, split here as Windows would.
        command = ["wine", os.path.join(out, "x86_64", "ZorviSetup.exe")] + \
            [a.strip('"') for a in re.findall(r'"[^"]*"|\S+', args)]
        print("installing:", " ".join(command[2:]))
        p = subprocess.run(command, env=env, capture_output=True, timeout=180)
        check(p.returncode == 0, f"the silent install ended with exit code {p.returncode}")
        installed = os.path.join(prefix, "drive_c", "Zorvi Release")
        check(os.path.isfile(os.path.join(installed, "Zorvi.exe")), "Zorvi.exe was not installed")
        uninstall = os.path.join(installed, "Uninstall.exe")
        if check(os.path.isfile(uninstall), "Uninstall.exe was not installed"):
            check(verify_with_own_certificate(uninstall), "the installed Uninstall.exe is not signed and verified")
        subprocess.run(["wineserver", "-w"], env=env, timeout=60)

        def registry_key(hive, key):
            """The values of one key of a Wine registry file, strings decoded."""
            with open(os.path.join(prefix, hive), encoding="utf-8", errors="replace") as f:
                text = f.read()
            head = "[" + key.replace("\\", "\\\\") + "]"
            if head not in text:
                return None
            body = text.split(head, 1)[1].split("\n[", 1)[0]
            values = {}
            for name, value in re.findall(r'^"([^"]+)"="((?:[^"\\]|\\.)*)"$', body, re.M):
                value = re.sub(r"\\x([0-9a-fA-F]{1,4})", lambda c: chr(int(c.group(1), 16)), value)
                values[name] = value.replace("\\\\", "\\").replace('\\"', '"')
            return values

        key = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
        entry = m["AppsAndFeaturesEntries"][0]
        values = registry_key("user.reg", key + entry["ProductCode"])
        if check(values is not None, f"no uninstall entry {entry['ProductCode']} in HKCU"):
            for field in ("DisplayName", "Publisher", "DisplayVersion"):
                check(values.get(field) == str(entry[field]),
                      f"the entry's {field} is {values.get(field)!r}, the manifest's {entry[field]!r}")
            check(values.get("InstallLocation", "").rstrip("\\").lower() == folder.lower(),
                  f"the entry's InstallLocation is {values.get('InstallLocation')!r}")
        # Scope user: the entry lives in the user's hive, not the machine's.
        check(m["Scope"] == "user", f"the manifest's scope is {m['Scope']}")
        check(registry_key("system.reg", key + entry["ProductCode"]) is None, "the uninstall entry is in HKLM")
    finally:
        subprocess.run(["wineserver", "-k"], env=env, capture_output=True)
        shutil.rmtree(prefix, ignore_errors=True)
    finish()

if case == "manifest":
    out = test_signed_release()
    m = manifest(out)
    check(m.get("ManifestType") == "singleton" and re.fullmatch(r"1\.\d+\.0", str(m.get("ManifestVersion"))),
          f"not a singleton manifest of a 1.x schema: {m.get('ManifestType')} {m.get('ManifestVersion')}")
    for field in ("PackageIdentifier", "PackageVersion", "PackageLocale", "Publisher", "PackageName", "License",
                  "ShortDescription", "Installers"):
        check(m.get(field), f"the manifest has no {field}")
    check(m.get("InstallerType") == "exe", "InstallerType is not exe")
    switches = m.get("InstallerSwitches", {})
    check(switches.get("Silent") == "-silence" and switches.get("SilentWithProgress") == "-silence",
          f"the silent switches are {switches}")
    check("<INSTALLPATH>" in switches.get("InstallLocation", ""), "InstallLocation has no <INSTALLPATH>")
    check(m.get("UpgradeBehavior") in ("install", "uninstallPrevious"), "no UpgradeBehavior")

    installers = {i["Architecture"]: i for i in m["Installers"]}
    check(set(installers) == {"x64", "x86"}, f"the installers are for {sorted(installers)}")
    for arch in archs:
        i = installers.get(winget_archs[arch], {})
        check(str(i.get("InstallerSha256", "")).lower() == sha256(os.path.join(out, arch, "ZorviSetup.exe")),
              f"the InstallerSha256 of {arch} is not its installer's")
        check(str(i.get("InstallerUrl", "")).endswith(f"/{arch}/ZorviSetup.exe"), f"the InstallerUrl of {arch}")

    # The exit codes of a silent install, as the installer's result table and the README give them.
    code_table = dict((int(c), w) for c, w in re.findall(r'case (-\d+): return L"([a-z-]+)";',
                                                       source("installer/ZorviSetupControl.cpp")))
    readme = source("README.md").split("### Exit codes", 1)[1].split("\n### ", 1)[0]
    readme_codes = {int(c) for c, setup in re.findall(r"^\| (-\d+) \| ([^|]*) \|", readme, re.M) if setup.strip()}
    returned = {int(r["InstallerReturnCode"]): r["ReturnResponse"] for r in m.get("ExpectedReturnCodes", [])}
    check(set(code_table) == {-1, -3, -4, -5}, f"the installer's code table reads {code_table}")
    check(set(returned) == set(code_table), f"the manifest maps {sorted(returned)}, the installer returns {sorted(code_table)}")
    check(set(returned) == readme_codes, f"the manifest maps {sorted(returned)}, the README lists {sorted(readme_codes)}")
    # WinGet's return responses (schema 1.9.0).
    kinds = {"packageInUse", "packageInUseByApplication", "installInProgress", "fileInUse", "missingDependency",
             "diskFull", "insufficientMemory", "invalidParameter", "noNetwork", "contactSupport",
             "rebootRequiredToFinish", "rebootRequiredForInstall", "rebootInitiated", "cancelledByUser",
             "alreadyInstalled", "downgrade", "blockedByPolicy", "systemNotSupported", "custom"}
    for code, kind in returned.items():
        check(kind in kinds, f"{code} maps to {kind}, which WinGet does not know")

    # The uninstall entry as the installer writes it.
    core_h, post = source("installer/ZorviSetupCore.h"), source("installer/ZorviSetupCorePostInstall.cpp")
    key = re.search(r'kUninstallKey = L"([^"]+)"', core_h).group(1)
    written = dict(re.findall(r'setStringValue\(key\.get\(\), L"(DisplayName|Publisher)", L"([^"]+)"\)', post))
    entries = m.get("AppsAndFeaturesEntries", [])
    if check(len(entries) == 1, f"{len(entries)} AppsAndFeaturesEntries"):
        e = entries[0]
        check(e.get("ProductCode") == key.split("\\")[-1], f"ProductCode {e.get('ProductCode')}, the key {key}")
        check(e.get("DisplayName") == written.get("DisplayName"), f"DisplayName {e.get('DisplayName')}")
        check(e.get("Publisher") == written.get("Publisher"), f"Publisher {e.get('Publisher')}")
        versions = [d for d in os.listdir(os.path.join(client, "InstallDir")) if re.fullmatch(r"\d+(\.\d+)+", d)]
        check([str(e.get("DisplayVersion"))] == versions == [str(m.get("PackageVersion"))],
              f"DisplayVersion {e.get('DisplayVersion')}, PackageVersion {m.get('PackageVersion')}, client {versions}")
    # Scope user: the installer writes its entry below HKEY_CURRENT_USER.
    check(m.get("Scope") == "user" and "RegCreateKeyW(HKEY_CURRENT_USER, kUninstallKey" in post,
          f"the scope {m.get('Scope')} is not where the installer writes the entry")
    finish()

sys.exit(f"unknown case {case}")
