#!/usr/bin/env bash
# Runs check-namespaces.sh on small trees of its own and checks that it accepts each
# folder's own namespaces and refuses each way of declaring another folder's, so that
# its verdict on the real tree can be trusted.
#   check-namespaces-cases.sh PATH/TO/check-namespaces.sh
set -uo pipefail
check=$1
work=$(mktemp -d /tmp/namespace-cases.XXXXXX)
trap 'rm -rf "$work"' EXIT

# Each case: its name, the status the check must end with (0 accepted, 1 refused), the
# file the case writes and the file's text. Every tree also has view/clock.h, which
# declares pricelookup::view.
cases=(
  'own namespace|0|app/program.h|namespace pricelookup::app {
int run_program();
}  // namespace pricelookup::app'
  'nested namespace of its own|0|ui/window_definition.h|namespace pricelookup::ui::definition {
inline constexpr int width = 640;
}'
  'detail and anonymous namespaces inside its own|0|fetch/read.cpp|namespace pricelookup::fetch {
namespace detail {
int chunk();
}
namespace {
int helper() { return 1; }
}  // namespace
}  // namespace pricelookup::fetch'
  'own namespace written one level at a time|0|search/paging.h|namespace pricelookup {
namespace search {
struct Page {
    int number;
};
}  // namespace search
}  // namespace pricelookup'
  'aliases declare no namespace|0|bench/bench.cpp|namespace fs = std::filesystem;
namespace definition = pricelookup::ui::definition;
namespace pricelookup::bench {
namespace d = pricelookup::ui::definition;
}'
  'using-directive declares no namespace|0|app/wiring.cpp|namespace pricelookup::app {
using namespace pricelookup::ui;
}'
  'comments and literals name no namespace|0|gbk/codec.cpp|// namespace pricelookup::ui {
/* namespace pricelookup::ui {
} */
namespace pricelookup::gbk {
const char* text = "namespace pricelookup::ui {";
const char* raw = R"(namespace pricelookup::ui {)";
const char brace = '\''{'\'';
#define OPEN namespace pricelookup::ui {
}'
  'namespaces outside the program|0|catalogue/hash.h|namespace std {
template <> struct hash<Key>;
}
namespace {
int local;
}'
  'classes and functions end no namespace|0|lifecycle/shell.h|namespace pricelookup::lifecycle {
class Shell {
public:
    void end() { if (true) { return; } }
};
}'
  'tests have namespaces of their own|0|tests/app/fixture.h|namespace pricelookup::testing {
}
namespace pricelookup::ui {
}'
  'a build tree in the source tree is no source|0|build/app/generated.h|namespace pricelookup::ui {
}'
  'another folder'\''s namespace|1|controls/controls.h|namespace pricelookup::ui {
class Controls;
}'
  'another folder'\''s namespace written one level at a time|1|gbk/gbk_codec.h|namespace pricelookup {
namespace ui {
void open();
}
}'
  'nested in another folder'\''s namespace|1|app/events.h|namespace pricelookup::ui::detail {
}'
  'second block of a file in another folder'\''s namespace|1|app/program.h|namespace pricelookup::app {
int run_program();
}
namespace pricelookup::ui {
class MainWindow;
}'
  'another folder'\''s namespace after a class|1|app/qt_shell.h|namespace pricelookup::app {
class QtShell {
    int code = 0;
};
}
namespace pricelookup::lifecycle {
}'
  'brace on the next line|1|lifecycle/shell.h|namespace pricelookup::app
{
}'
  'inline namespace of another folder|1|listing/page.h|namespace pricelookup {
inline namespace search {
}
}'
  'a file deeper in the folder|1|bench/preview/x_screen.h|namespace pricelookup::app {
}'
  'code right in pricelookup|1|catalogue/server.h|namespace pricelookup {
class CatalogueServer;
}'
  'anonymous namespace right in pricelookup|1|view/date_time.cpp|namespace pricelookup {
namespace {
int local;
}
}'
  'folder with no namespace of its own|1|cmake/sanitizer_options.cpp|namespace pricelookup::app {
}'
)

failed=0
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  rest=${entry#*|}
  expected=${rest%%|*}
  rest=${rest#*|}
  file=${rest%%|*}
  text=${rest#*|}
  tree=$work/tree
  rm -rf "$tree"
  mkdir -p "$tree/view" "$tree/$(dirname "$file")"
  printf 'namespace pricelookup::view {\nint clock();\n}\n' >"$tree/view/clock.h"
  [ "${file%%/*}" = build ] && : >"$tree/build/CMakeCache.txt"
  printf '%s\n' "$text" >"$tree/$file"
  output=$(bash "$check" "$tree" 2>&1)
  status=$?
  if [ "$status" != "$expected" ]; then
    echo "FAIL: $name: status $status, expected $expected; it said: $output"
    failed=1
  elif [ "$expected" = 1 ] && ! grep -q "^$file:[0-9]*: " <<<"$output"; then
    echo "FAIL: $name: the file is not named: $output"
    failed=1
  else
    echo "ok: $name"
  fi
done

# A tree without sources is no proof that every namespace is in place.
rm -rf "$work/tree" && mkdir -p "$work/tree/docs"
if bash "$check" "$work/tree" >/dev/null 2>&1; then
  echo "FAIL: a tree without sources passed"
  failed=1
else
  echo "ok: tree without sources"
fi
exit "$failed"
