#!/usr/bin/env bash
# The MS-DOS release archive as a DOS user gets it. --make has CPack make
# ZAV208.ZIP from a built tree, checks that every entry is an 8.3 name, that
# the entries are the package's layout (APPINFO\ZAV.LSM, BIN\ZAV.EXE,
# DOC\ZAV\ZAV.DOC and the samples beside it) holding what the build made,
# and unpacks it. --run mounts the unpacked tree in DOSBox as D: and runs
# BIN\ZAV.EXE from D:\BIN: the usage screen, and for each sample of DOC\ZAV
# "ZAV /R\DOC\ZAV\SAMPLE /CF:\ZAV.EXE" on a fresh copy, then "F:\ZAV.EXE /S";
# the host's program does the same on the same tree, and its output, with
# CR LF line ends, is what DOS must print. --check compares one of them.
#
#   bash tests/dos/package.sh --make BUILD WORK [SAMPLE...]   SAMPLE: the source of a sample
#   bash tests/dos/package.sh --run HOST-ZAV TOOLS WORK       TOOLS: build-dos/tests/dos
#   bash tests/dos/package.sh --check NAME WORK               NAME: help, or a sample's file name
set -u

HERE=$(dirname "$(realpath "$0")")
# shellcheck source=tests/dos/batch.sh
. "$HERE/batch.sh"

# A DOS name of 8.3 characters in capitals.
is_8_3() { [[ $1 =~ ^[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$ ]]; }

# FILE is SOURCE with CR LF line ends: the same but for CRs, and a CR before
# every LF (the bytes after the last line end, a Ctrl-Z, stay as they are).
is_dos_text_of() {
    cmp -s <(tr -d '\r' < "$1") <(tr -d '\r' < "$2") &&
        [ "$(tr -cd '\n' < "$1" | wc -c)" -eq "$(grep -c $'\r$' "$1")" ]
}

# ---- The archive ---------------------------------------------------------------

make_archive() {
    local build=$1
    shift
    current=archive
    fresh_work || return 2
    local version archive entry
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    archive=ZAV${version//./}.ZIP
    cpack --config "$build/CPackConfig.cmake" -B "$WORK/cpack" >"$WORK/cpack.log" 2>&1 ||
        { cat "$WORK/cpack.log"; return 1; }
    [ -f "$WORK/cpack/$archive" ] || { fail "CPack made no $archive: $(ls "$WORK/cpack")"; return 1; }

    local -a expected=(APPINFO/ZAV.LSM BIN/ZAV.EXE DOC/ZAV/ZAV.DOC)
    for sample in "$@"; do expected+=("DOC/ZAV/$(basename "$sample")"); done
    local entries files
    entries=$(cmake -E tar tf "$WORK/cpack/$archive")
    for entry in $entries; do
        local part
        for part in ${entry//\// }; do
            is_8_3 "$part" || fail "entry $entry: $part is not an 8.3 name in capitals"
        done
    done
    files=$(grep -v '/$' <<<"$entries" | sort)
    [ "$files" = "$(printf '%s\n' "${expected[@]}" | sort)" ] ||
        fail "the archive holds $(echo $files), expected $(echo "${expected[@]}")"

    mkdir -p "$WORK/tree"
    (cd "$WORK/tree" && cmake -E tar xf "$WORK/cpack/$archive") || { fail "$archive cannot be unpacked"; return 1; }
    local tree=$WORK/tree
    cmp -s "$tree/BIN/ZAV.EXE" "$build/ZAV.EXE" || fail "BIN/ZAV.EXE is not the program built"
    cmp -s "$tree/DOC/ZAV/ZAV.DOC" "$build/ZAV.DOC" || fail "DOC/ZAV/ZAV.DOC is not the manual built"
    for sample in "$@"; do
        is_dos_text_of "$tree/DOC/ZAV/$(basename "$sample")" "$sample" ||
            fail "DOC/ZAV/$(basename "$sample") is not $sample as DOS text"
    done
    bash "$HERE/dos_text.sh" "$tree/APPINFO/ZAV.LSM" "$tree/DOC/ZAV/ZAV.DOC" || fail "not DOS text"

    # The description, as FreeDOS reads it: between Begin3 and End, the
    # fields that say what the package is.
    local lsm
    lsm=$(tr -d '\r' < "$tree/APPINFO/ZAV.LSM")
    [ "$(head -1 <<<"$lsm")" = Begin3 ] && [ "$(tail -1 <<<"$lsm")" = End ] ||
        fail "ZAV.LSM does not run from Begin3 to End"
    field() { sed -n "s/^$1: *//p" <<<"$lsm"; }
    [ "$(field Title)" = ZAV ] || fail "ZAV.LSM: title \"$(field Title)\""
    [ "$(field Version)" = "$version" ] || fail "ZAV.LSM: version \"$(field Version)\", expected $version"
    [[ $(field Entered-date) =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || fail "ZAV.LSM: date \"$(field Entered-date)\""
    [ -n "$(field Description)" ] || fail "ZAV.LSM has no description"
    [[ $(field Platforms) == DOS* ]] || fail "ZAV.LSM: platforms \"$(field Platforms)\""
    [ "$failed" -eq 0 ]
}

# The samples of the unpacked tree: every file of DOC\ZAV but the manual.
samples() { ls "$WORK/tree/DOC/ZAV" | grep -vx ZAV.DOC; }

# ---- Running it ----------------------------------------------------------------

# Runs the host's program in the unpacked tree as DOS runs ZAV.EXE: D: the
# tree, E: and F: of the sample, from D:\BIN; the output with CR LF line ends,
# and the ruler, which the C locale has in ASCII, in the code page's 0xC4.
host_zav() {
    local dir=$1 program=$2
    shift 2
    (cd "$WORK/tree/BIN" && ZAV_DRIVES="D=$WORK/tree;E=$dir/e;F=$dir/f" LC_ALL=C "$program" "$@" </dev/null) |
        LC_ALL=C sed -e '/^-\{9\}   -\{64\}$/s/-/\xc4/g' -e 's/$/\r/'
}

run_package() {
    local host=$1 tools=$2
    [ -d "$WORK/tree/BIN" ] || { echo "FAIL: no unpacked archive in $WORK/tree (package.sh --make makes it)"; return 1; }
    rm -rf "$WORK/c" "$WORK/samples" "$WORK/dosbox.log"
    mkdir -p "$WORK/c"
    start_batch "$tools"
    mount_drive d "$WORK/tree"
    line "d:"
    line 'cd \BIN'
    run HELP ZAV
    # The outputs of the Nth sample are C:\OUT\CN.OUT (/C) and SN.OUT (/S).
    local name dir n=0
    for name in $(samples); do
        n=$((n + 1))
        dir=$WORK/samples/$name
        mkdir -p -m 700 "$dir/e" "$dir/f" "$dir/host/e" "$dir/host/f"
        echo "$n" > "$dir/number"
        cp "$WORK/tree/BIN/ZAV.EXE" "$dir/f/ZAV.EXE"
        cp "$host" "$dir/host/f/ZAV.EXE"
        host_zav "$dir/host" "$host" "/R\\DOC\\ZAV\\$name" '/CF:\ZAV.EXE' > "$dir/configure.expected"
        # With its output in a file, the listing's pause waits for no key.
        host_zav "$dir/host" "$dir/host/f/ZAV.EXE" /S > "$dir/listing.expected"
        mount_drive e "$dir/e"
        mount_drive f "$dir/f"
        run "C$n" "ZAV /R\\DOC\\ZAV\\$name /CF:\\ZAV.EXE"
        run "S$n" 'F:\ZAV.EXE /S'
    done
    run_batch
}

# ---- Checking it ---------------------------------------------------------------

check() {
    current=$1
    OUT=$WORK/c/OUT
    SCRATCH=$WORK/samples/$current
    failed=0
    if [ "$current" = help ]; then
        SCRATCH=$WORK/c
        expect_rc HELP 0
        expect_bytes "$OUT/HELP.OUT" "$FIXTURES/help.out"
    elif [ -f "$SCRATCH/number" ]; then
        local n
        n=$(cat "$SCRATCH/number")
        expect_rc "C$n" 0
        expect_bytes "$OUT/C$n.OUT" "$SCRATCH/configure.expected"
        expect_rc "S$n" 0
        expect_bytes "$OUT/S$n.OUT" "$SCRATCH/listing.expected"
    else
        fail "no sample of that name ran (no $SCRATCH)"
    fi
    [ "$failed" -eq 0 ]
}

case ${1:-} in
--make)
    [ $# -ge 3 ] && [ -f "$2/CPackConfig.cmake" ] || usage
    build=$(realpath "$2")
    WORK=$(realpath -m "$3")
    shift 3
    make_archive "$build" "$@"
    ;;
--run)
    [ $# -eq 4 ] && [ -x "$2" ] && [ -d "$3" ] && [ -d "$4" ] || usage
    need_dosbox
    WORK=$(realpath "$4")
    run_package "$(realpath "$2")" "$(realpath "$3")"
    ;;
--check)
    [ $# -eq 3 ] && [ -d "$3" ] || usage
    WORK=$(realpath "$3")
    check "$2"
    ;;
*)
    usage
    ;;
esac
