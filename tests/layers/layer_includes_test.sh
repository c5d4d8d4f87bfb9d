#!/bin/sh
# SPDX-License-Identifier: MIT
# The layer check reads every include however it is spelt: a tree of its own
# with one include against the direction in each spelling is refused, each
# one listed; the same spellings in the direction pass without a word.
# Usage: layer_includes_test.sh SCRIPT
set -u
script=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
put() { # FILE LINE
    mkdir -p "$tree/$(dirname "$1")"
    printf '%s\n' "// first line" "$2" >>"$tree/$1"
}
fail=0

# Against the direction, one file and one spelling each.
put core/quotes.cpp '#include "screens/program.h"'
put core/angle.cpp '#include <screens/program.h>'
put core/parent.cpp '#include "../screens/program.h"'
put core/here_then_up.cpp '#include "./../toolkit/web_view.h"'
put core/spaces.cpp '  #  include   <  rules/round.h  >'
put core/tight.cpp '#include"app/application.h"'
put core/tab.cpp "$(printf '#\tinclude\t"rules/round.h"')"
put toolkit/through.cpp '#include "toolkit/../screens/main_menu.h"'
put screens/header.h '#include <app/application.h>'
put tests/core/deep.cpp '#include "../../app/application.h"'
put art/generated.h.in '#include "toolkit/web_view.h"'
put rules/qt_angle.cpp '#include <QString>'
put rules/qt_quotes.cpp '#include "QtCore/QString"'
put tools/qt_spaces.cpp '# include <QtCore>'

out=$("$script" "$tree")
rc=$?
if [ "$rc" != 1 ]; then
    echo "against the direction: exit status $rc, not 1"
    fail=1
fi
for f in core/quotes.cpp core/angle.cpp core/parent.cpp core/here_then_up.cpp core/spaces.cpp \
    core/tight.cpp core/tab.cpp toolkit/through.cpp screens/header.h tests/core/deep.cpp \
    art/generated.h.in rules/qt_angle.cpp rules/qt_quotes.cpp tools/qt_spaces.cpp; do
    if ! printf '%s\n' "$out" | grep -q "^$f:2: "; then
        echo "not listed: $f ($(sed -n 2p "$tree/$f"))"
        fail=1
    fi
done
listed=$(printf '%s\n' "$out" | grep -c .)
if [ "$listed" != 14 ]; then
    echo "listed $listed includes, not 14:"
    printf '%s\n' "$out"
    fail=1
fi

# The same spellings in the direction.
rm -rf "$tree"/*
put core/types.h '#include <string>'
put core/own.cpp '#include "types.h"'
put core/own_here.cpp '#include "./types.h"'
put core/own_angle.cpp '#include <core/types.h>'
put rules/below.cpp '#include "../core/types.h"'
put rules/below_spaces.cpp ' # include  < core/types.h >'
put screens/below.cpp '#include "../toolkit/web_view.h"'
put tests/app/process.cpp '#include <app/application.h>'
put tests/screens/screens.cpp '#include "../../screens/program.h"'
put toolkit/qt.cpp '#include <QWidget>'
out=$("$script" "$tree")
rc=$?
if [ "$rc" != 0 ] || [ -n "$out" ]; then
    echo "in the direction: exit status $rc, listed:"
    printf '%s\n' "$out"
    fail=1
fi
exit $fail
