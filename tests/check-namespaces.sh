#!/usr/bin/env bash
# Fails on any namespace of the program declared outside the folder it names: code in
# FOLDER/ opens pricelookup::FOLDER or namespaces nested in it (pricelookup::ui::definition,
# pricelookup::fetch::detail), never another folder's, and declares nothing directly in
# pricelookup itself. Aliases (namespace fs = std::filesystem;) and using-directives
# declare no namespace; namespaces outside pricelookup (std, anonymous) are not the
# program's. tests/ is not checked: its helpers have namespaces of their own.
#   check-namespaces.sh SOURCE_DIR
set -uo pipefail
root=$1

failed=0
checked=0
for dir in "$root"/*/; do
  folder=$(basename "$dir")
  [ "$folder" = tests ] && continue
  # A build tree inside the source tree holds generated copies, not sources.
  [ -e "$dir/CMakeCache.txt" ] && continue
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    perl -e '
      my ($folder, $shown) = @ARGV[0, 1];
      local $/;
      my $text = <STDIN>;
      # Blank out comments, literals and preprocessor lines, keeping the line breaks so
      # that a finding names its line.
      my $blank = sub { (my $s = $_[0]) =~ s/[^\n]/ /g; $s };
      $text =~ s{(//[^\n]*|/\*.*?\*/|R"([^(\s]*)\(.*?\)\2"|"(?:\\.|[^"\\\n])*"|\x27(?:\\.|[^\x27\\\n])*\x27|^[ \t]*#(?:[^\n]*\\\n)*[^\n]*)}{$blank->($1)}gsme;
      my @stack;    # per open brace: the namespace it opened, or undef for any other
      my @path;     # the namespace the text is in now
      my $status = 0;
      my $direct_found = 0;
      my $report = sub {
        my ($pos, $what) = @_;
        my $line = 1 + (substr($text, 0, $pos) =~ tr/\n//);
        print "$shown:$line: $what\n";
        $status = 1;
      };
      while ($text =~ m{\G(?:(\s+)|(?:inline\s+)?namespace\s+([A-Za-z_][\w:]*)?\s*\{|(\{)|(\})|([^\s{}]+))}gc) {
        my $start = $-[0];
        if (defined $3) {
          push @stack, undef;
        } elsif (defined $4) {
          my $opened = pop @stack;
          @path = @$opened if defined $opened;
        } elsif (defined $5) {
          if ("@path" eq "pricelookup" && !$direct_found) {
            $report->($start, "declares \"$5\" directly in pricelookup, not in pricelookup::$folder");
            $direct_found = 1;
          }
        } elsif (!defined $1) {
          my $outer_wrong = @path >= 2 && $path[0] eq "pricelookup" && $path[1] ne $folder;
          push @stack, [@path];
          push @path, defined $2 ? split(/::/, $2) : "(anonymous)";
          # Named once, where the wrong namespace opens, not again for each one inside.
          if (!$outer_wrong && @path >= 2 && $path[0] eq "pricelookup" && $path[1] ne $folder) {
            $report->($start, "namespace " . join("::", @path) . " in $folder/, which holds pricelookup::$folder");
          }
        }
      }
      exit $status;
    ' "$folder" "${file#"$root"/}" <"$file" || failed=1
  done < <(find "$dir" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' -o -name '*.in' \) -print0)
done

if [ "$checked" -eq 0 ]; then
  echo "FAILED: no source file found under $root"
  exit 1
fi
if [ "$failed" -ne 0 ]; then
  echo "FAILED: a folder declares a namespace that is not its own"
  exit 1
fi
echo "every namespace of the program is declared in its own folder ($checked files)"
