#!/usr/bin/env bash
# The package as a user gets it: lintian finds no error and no warning; then, in a fresh Debian
# root made by mmdebstrap (essential packages and apt, nothing else), `apt-get install ./….deb`
# without recommended packages brings exactly the declared dependencies, after which
#   - the package holds exactly the files listed below, in place, with their modes;
#   - the programs find every library they need, answer --help from /usr/bin without a display,
#     both windows start there, and vantrel-usbip-bench listens and stops on SIGTERM;
#     vantrel-cli links no display library and records on the simulated bench with no
#     environment at all;
#   - the recording's systemd user unit passes systemd-analyze verify (the host's, on the
#     installed unit and programs), and is started and stopped as the user manager would (no
#     systemd runs in the root): its commands with their specifiers put in, then its KillSignal;
#   - the installed desktop entry, metainfo and manual pages pass their validators;
#   - the maintainer scripts ask udev to reload and re-trigger only where udev runs;
#   - purging removes every file and folder the package brought, and nothing else is left.
#
# usage: package_test.sh DEB [PROJECT_VERSION]
#   PROJECT_VERSION, when given, is the version the file name must carry.
# Needs root (mmdebstrap in root mode), lintian, mmdebstrap, desktop-file-validate, appstreamcli,
# man, and Debian's mirror. SUITE (default bookworm) is the release the root is made of.
set -euo pipefail

# The files of the package: path and mode.
expected_files=(
    "/usr/bin/vantrel 755"
    "/usr/bin/vantrel-cli 755"
    "/usr/bin/vantrel-demo 755"
    "/usr/bin/vantrel-usbip-bench 755"
    "/usr/lib/systemd/user/vantrel-record@.service 644"
    "/usr/lib/udev/rules.d/70-vantrel.rules 644"
    "/usr/share/applications/org.vantrel.Vantrel.Demo.desktop 644"
    "/usr/share/applications/org.vantrel.Vantrel.desktop 644"
    "/usr/share/doc/vantrel/changelog.Debian.gz 644"
    "/usr/share/doc/vantrel/copyright 644"
    "/usr/share/icons/hicolor/scalable/apps/org.vantrel.Vantrel.svg 644"
    "/usr/share/lintian/overrides/vantrel 644"
    "/usr/share/man/man1/vantrel-cli.1.gz 644"
    "/usr/share/man/man1/vantrel-demo.1.gz 644"
    "/usr/share/man/man1/vantrel-usbip-bench.1.gz 644"
    "/usr/share/man/man1/vantrel.1.gz 644"
    "/usr/share/metainfo/org.vantrel.Vantrel.metainfo.xml 644"
    "/usr/share/vantrel/translations/vantrel_en.qm 644"
)

fail() {
    echo "package_test: FAIL: $*" >&2
    exit 1
}
step() { echo "package_test: [${SECONDS} s] $*"; }

# The paths below a root, one a line, without the kernel's and the package tools' own state,
# which installing and removing any package changes.
snapshot() {
    (cd "$1" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp \
        -o -path ./run -o -path ./var/lib/dpkg -o -path ./var/lib/apt -o -path ./var/cache \
        -o -path ./var/log \) -prune -o -print | sort)
}

# Runs the maintainer script SCRIPT with ARG in the root ROOT, with a stand-in udevadm first on
# the PATH that writes its arguments to a log, and prints that log (empty: udevadm not called).
run_maintainer_script() {
    local root=$1 script=$2 arg=$3
    local bin=/tmp/package-test-bin
    mkdir -p "$root$bin"
    printf '#!/bin/sh\necho "udevadm $*" >> %s/log\n' "$bin" > "$root$bin/udevadm"
    chmod 755 "$root$bin/udevadm"
    rm -f "$root$bin/log"
    touch "$root$bin/log"
    env -i PATH="$bin:/usr/sbin:/usr/bin:/sbin:/bin" chroot "$root" \
        "/var/lib/dpkg/info/vantrel.$script" "$arg" || fail "vantrel.$script $arg failed"
    cat "$root$bin/log"
}

# Makes ROOT/run/udev/control the socket a running udev daemon listens on, or removes it.
udev_socket() {
    local root=$1 present=$2
    rm -rf "$root/run/udev"
    if [ "$present" = yes ]; then
        mkdir -p "$root/run/udev"
        perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Local => $ARGV[0]) or die "$!\n"' \
            "$root/run/udev/control"
    fi
}

# The checks in the fresh root ROOT, run by mmdebstrap as a customize hook.
in_root() {
    local root=$1
    local deb=/tmp/vantrel.deb

    # apt's resolution of the package in the fresh root, installed in two steps so that the
    # purge can be compared with the root as it is with the dependencies alone: first the
    # packages apt chose for the package's Depends line, then the package itself, which must
    # then bring nothing more.
    # apt's messages in English, as they are read below.
    local apt=(env LC_ALL=C DEBIAN_FRONTEND=noninteractive apt-get -y -q --no-install-recommends)
    local deps
    deps=$(chroot "$root" "${apt[@]}" install -s "$deb" | awk '$1 == "Inst" { print $2 }' |
        grep -vx vantrel)
    [ -n "$deps" ] || fail "apt found no dependency to install"
    step "dependencies: $(echo "$deps" | wc -l) packages"
    # shellcheck disable=SC2086
    chroot "$root" "${apt[@]}" install $deps > "$root/tmp/apt-deps.log" 2>&1 ||
        { cat "$root/tmp/apt-deps.log"; fail "installing the dependencies failed"; }
    local base
    base=$(snapshot "$root")

    step "apt-get install ./$(basename "$DEB") --no-install-recommends"
    chroot "$root" "${apt[@]}" install "$deb" > "$root/tmp/apt-install.log" 2>&1 ||
        { cat "$root/tmp/apt-install.log"; fail "apt-get install failed"; }
    grep -E '^0 upgraded, 1 newly installed' "$root/tmp/apt-install.log" ||
        { cat "$root/tmp/apt-install.log"; fail "apt-get installed more than vantrel"; }

    # Every recorded file, no other, at its mode, owned by root.
    local listed
    listed=$(chroot "$root" dpkg-query -L vantrel | while IFS= read -r p; do
        [ -d "$root$p" ] || echo "$p"
    done | sort)
    local wanted
    wanted=$(printf '%s\n' "${expected_files[@]}" | cut -d' ' -f1 | sort)
    [ "$listed" = "$wanted" ] ||
        fail "the package's files differ from the list:"$'\n'"$(diff <(echo "$wanted") <(echo "$listed"))"
    local entry path mode
    for entry in "${expected_files[@]}"; do
        path=${entry% *}
        mode=${entry#* }
        [ -f "$root$path" ] || fail "$path is not a regular file"
        [ "$(stat -c '%a %U:%G' "$root$path")" = "$mode root:root" ] ||
            fail "$path: $(stat -c '%a %U:%G' "$root$path"), not $mode root:root"
    done
    step "files in place: ${#expected_files[@]}"

    # Only what apt installed for the Depends line is there: every library the programs need
    # is found, and they run from their installed path.
    local program missing
    for program in vantrel vantrel-demo vantrel-usbip-bench vantrel-cli; do
        missing=$(chroot "$root" ldd "/usr/bin/$program" | grep 'not found' || true)
        [ -z "$missing" ] || fail "$program misses libraries: $missing"
    done
    ! chroot "$root" ldd /usr/bin/vantrel-cli | grep -E 'libQt6(Gui|Widgets)|libX11|libxcb' ||
        fail "vantrel-cli links a display library"
    # Loaded at run time and so not among ldd's: the sound library (at the first beep), the MQTT
    # client library (when a broker is asked for) and Qt's SVG icon engine, which draws the icon.
    chroot "$root" ldconfig -p | grep 'libcanberra\.so\.0 ' > /dev/null ||
        fail "libcanberra.so.0 is not installed"
    chroot "$root" ldconfig -p | grep 'libmosquitto\.so\.1 ' > /dev/null ||
        fail "libmosquitto.so.1 is not installed"
    [ -n "$(find "$root/usr/lib" -path '*/qt6/plugins/iconengines/libqsvgicon.so' 2>/dev/null)" ] ||
        fail "the SVG icon engine plugin is not installed"
    # --help from the installed path, in a bare environment: no display, no Qt settings.
    local help
    for program in vantrel vantrel-demo; do
        help=$(chroot "$root" env -i PATH=/usr/bin:/bin "/usr/bin/$program" --help 2>&1) ||
            fail "$program --help: $help"
        grep -q -- '--record-dir <DIR>' <<< "$help" || fail "$program --help: $help"
        [ "$program" != vantrel ] || sed 's/^/    /' <<< "$help"
    done
    help=$(chroot "$root" env -i PATH=/usr/bin:/bin /usr/bin/vantrel-usbip-bench --help 2>&1) ||
        fail "vantrel-usbip-bench --help: $help"
    grep -q -- '--offer LIST' <<< "$help" || fail "vantrel-usbip-bench --help: $help"
    # The server listens (on 127.0.0.1, any free port) until it is stopped: SIGTERM from timeout
    # after 2 s, which it answers by ending cleanly.
    local served rc
    served=$(chroot "$root" env -i PATH=/usr/bin:/bin timeout 2 /usr/bin/vantrel-usbip-bench \
        --port 0 2>&1) && rc=0 || rc=$?
    [ "$rc" -eq 124 ] && grep -q '^listening on 127\.0\.0\.1:' <<< "$served" &&
        grep -q '^stopped$' <<< "$served" || fail "vantrel-usbip-bench ended with $rc: $served"
    # The windows (offscreen) run until they are closed: still running after 5 s means they
    # started. Both programs at once.
    local pids=()
    for program in vantrel vantrel-demo; do
        chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root QT_QPA_PLATFORM=offscreen \
            timeout 5 "/usr/bin/$program" > "$root/tmp/$program.log" 2>&1 &
        pids+=($!)
    done
    for program in vantrel vantrel-demo; do
        rc=0
        wait "${pids[0]}" || rc=$?
        pids=("${pids[@]:1}")
        [ "$rc" -eq 124 ] || { cat "$root/tmp/$program.log"; fail "$program ended with $rc"; }
    done
    # The installed program finds its installed English translation.
    rc=0
    chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 \
        timeout 3 /usr/bin/vantrel --lang en > "$root/tmp/vantrel-en.log" 2>&1 || rc=$?
    [ "$rc" -eq 124 ] || { cat "$root/tmp/vantrel-en.log"; fail "vantrel --lang en ended with $rc"; }
    ! grep -q 'no readable English translation' "$root/tmp/vantrel-en.log" ||
        fail "the installed vantrel finds no English translation"
    step "vantrel, vantrel-demo and vantrel-usbip-bench run from /usr/bin as installed"

    help=$(chroot "$root" env -i /usr/bin/vantrel-cli --help 2>&1) || fail "vantrel-cli --help: $help"
    grep -q '^  record ' <<< "$help" || fail "vantrel-cli --help: $help"
    local records=/tmp/cli-records
    mkdir -p "$root$records"
    rc=0
    chroot "$root" env -i /usr/bin/vantrel-cli record --demo --count 20 --record-dir "$records" \
        > "$root/tmp/cli.log" 2>&1 || rc=$?
    [ "$rc" -eq 0 ] || { cat "$root/tmp/cli.log"; fail "vantrel-cli record ended with $rc"; }
    local file
    for file in "$root$records"/v*.csv "$root$records"/f*.csv; do
        [ "$(grep -c $'\r$' "$file")" -eq 20 ] || fail "$(basename "$file"): not 20 lines"
    done
    rm -rf "${root:?}$records"
    step "vantrel-cli records on the simulated bench with no environment"

    # The recording's user unit: verified, then started and stopped as the user manager would.
    local unit=$root/usr/lib/systemd/user/vantrel-record@.service
    sh "$(dirname "$(realpath "$0")")/check_systemd_unit.sh" "$unit" "$root" ||
        fail "systemd-analyze verify of the user unit"
    local home=/tmp/unit-home command pid
    mkdir -p "$root$home"
    expand() { sed -n "s/^$1=//p" "$unit" | sed "s|%h|$home|g; s|%i|check|g"; }
    command=$(expand ExecStartPre)
    # shellcheck disable=SC2086
    chroot "$root" env -i HOME=$home $command || fail "the unit's ExecStartPre: $command"
    command=$(expand ExecStart)
    # shellcheck disable=SC2086
    chroot "$root" env -i HOME=$home $command > "$root/tmp/unit.log" 2>&1 &
    pid=$!
    sleep 2
    kill -0 "$pid" 2>/dev/null || { cat "$root/tmp/unit.log"; fail "the unit's ExecStart ended"; }
    kill "-$(expand KillSignal | sed 's/^SIG//')" "$pid"
    local waited=0 limit
    limit=$(expand TimeoutStopSec)
    while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt "$((limit * 10))" ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    rc=0
    wait "$pid" || rc=$?
    [ "$rc" -eq 0 ] || { cat "$root/tmp/unit.log"; fail "the unit's program ended with $rc"; }
    [ "$(find "$root$home/vantrel-records/check" -name '[vf]*.csv' | wc -l)" -eq 2 ] ||
        { cat "$root/tmp/unit.log"; fail "the unit made no record files"; }
    rm -rf "${root:?}$home"
    step "the recording's user unit verified, started and stopped ($((waited * 100)) ms to stop)"

    # The installed files as software centres and menus read them.
    for entry in org.vantrel.Vantrel org.vantrel.Vantrel.Demo; do
        desktop-file-validate "$root/usr/share/applications/$entry.desktop" ||
            fail "desktop-file-validate $entry"
    done
    appstreamcli validate --no-net "$root/usr/share/metainfo/org.vantrel.Vantrel.metainfo.xml" ||
        fail "appstreamcli validate"
    local page warnings
    for page in "$root"/usr/share/man/man1/vantrel*.1.gz; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 \
            >/dev/null)
        [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
    done
    step "desktop entry, metainfo and manual pages valid"

    # The maintainer scripts call udevadm only where udev runs (its control socket exists), and
    # then exactly these two commands.
    local udev_calls="udevadm control --reload-rules
udevadm trigger --subsystem-match=hidraw --action=change"
    local cases=(
        # script  argument         udev socket  udevadm calls
        "postinst configure        yes          calls"
        "postinst configure        no           none"
        "postinst abort-upgrade    yes          none"
        "postrm   remove           yes          calls"
        "postrm   remove           no           none"
        "postrm   upgrade          yes          none"
        "postrm   purge            yes          none"
    )
    local c script arg socket want got
    for c in "${cases[@]}"; do
        read -r script arg socket want <<< "$c"
        udev_socket "$root" "$socket"
        got=$(run_maintainer_script "$root" "$script" "$arg")
        if [ "$want" = calls ]; then want=$udev_calls; else want=""; fi
        [ "$got" = "$want" ] || fail "$script $arg, udev socket $socket: called [$got]"
    done
    udev_socket "$root" no
    rm -rf "$root/tmp/package-test-bin"
    step "maintainer scripts: udev told only where it runs (${#cases[@]} cases)"

    step "apt-get purge vantrel"
    chroot "$root" "${apt[@]}" purge vantrel \
        > "$root/tmp/apt-purge.log" 2>&1 || { cat "$root/tmp/apt-purge.log"; fail "purge failed"; }
    # Purged: not installed and no configuration files kept ("un", or unknown altogether).
    local status
    status=$(chroot "$root" dpkg-query -W -f='${db:Status-Abbrev}' vantrel 2>/dev/null || true)
    case $status in "" | "un "*) ;; *) fail "dpkg's state of vantrel after the purge: $status" ;; esac
    local after
    after=$(snapshot "$root")
    # The purge takes away what the package brought and nothing else: the root is again the
    # root with the dependencies alone, path for path.
    local difference
    difference=$(diff <(echo "$base") <(echo "$after") || true)
    [ -z "$difference" ] || fail "the purge did not restore the root (< gone, > left):"$'\n'"$difference"
    step "purge left nothing behind"
}

if [ "${1:-}" = --in-root ]; then
    DEB=$3
    in_root "$2"
    exit 0
fi

[ "$(id -u)" -eq 0 ] || fail "needs root, for mmdebstrap's root mode and chroot"
DEB=$(realpath "$1")
project_version=${2:-}
[ -f "$DEB" ] || fail "no package $DEB"
if [ -n "$project_version" ]; then
    [ "$(basename "$DEB")" = "vantrel_${project_version}-1_amd64.deb" ] ||
        fail "$(basename "$DEB") is not named vantrel_${project_version}-1_amd64.deb"
fi
[ "$(dpkg-deb -f "$DEB" Version)" = "$(basename "$DEB" | cut -d_ -f2)" ] ||
    fail "the file name does not carry the package's version $(dpkg-deb -f "$DEB" Version)"

start=$(date +%s)
step "lintian"
lintian --pedantic --display-experimental --show-overrides "$DEB" 2>&1 |
    grep -v '^running with root privileges' || true
lintian --fail-on error,warning "$DEB" >/dev/null 2>&1 || fail "lintian reports errors or warnings"

step "fresh root (mmdebstrap ${SUITE:-bookworm})"
# A download the mirror drops is tried again (the setting stays in the root for its apt too).
mmdebstrap --quiet --mode=root --variant=apt --aptopt='Acquire::Retries "3"' \
    --customize-hook="upload '$DEB' /tmp/vantrel.deb" \
    --customize-hook="'$(realpath "$0")' --in-root \"\$1\" '$DEB'" \
    "${SUITE:-bookworm}" /dev/null
step "passed in $(($(date +%s) - start)) s"
