# The lines of the manual page's source (doc/zav.1) that one host's text is
# set from, the conditionals on the register dos resolved as groff resolves
# them: awk -v dos=1 for MS-DOS (ZAV.DOC, set with -rdos=1), dos=0 for the
# manual page of the other hosts. The forms the page uses:
#   .if \n[dos] LINE     .if !\n[dos] LINE     .ie \n[dos] LINE  .el LINE
# and each of them with \{\ for a block of lines, which ends at .\}
function choose(wanted, rest) {
    if (rest == "\\{\\") {
        inBlock = 1
        blockKept = wanted
    } else if (wanted) {
        print rest
    }
}
/^\.(if|ie) !?\\n\[dos\] / {
    wanted = ($0 ~ /^\.(if|ie) !/) ? !dos : dos
    if ($0 ~ /^\.ie/) otherwise = !wanted
    rest = $0
    sub(/^\.(if|ie) !?\\n\[dos\] /, "", rest)
    choose(wanted, rest)
    next
}
/^\.el / {
    rest = $0
    sub(/^\.el /, "", rest)
    choose(otherwise, rest)
    next
}
inBlock && /^\.\\\}$/ { inBlock = 0; next }
inBlock && !blockKept { next }
{ print }
