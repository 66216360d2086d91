#!/usr/bin/env bash
# Measures the sample catalogue against nginx serving the same result page as a
# static file, side by side in one run, on 127.0.0.1: wrk with kept connections and
# ab with a new HTTP/1.0 connection per request, each at concurrency 1, 16, 64 and
# 256. Prints requests per second, p50 and p99 latency and failed requests per run,
# the catalogue's throughput as a share of nginx's, and the catalogue's resident
# memory before and after all of it.
#   scripts/bench-catalogue.sh [catalogue] [seconds per run]
# catalogue defaults to build/catalogue/pricelookup-catalogue, seconds to 5. nginx,
# wrk and ab come from scripts/install-deps.sh; the nginx here is an instance of the
# script's own (its prefix and configuration in a temporary directory, a loopback
# port), never the system's. Both servers log every request to a file.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
catalogue=$(realpath "${1:-$root/build/catalogue/pricelookup-catalogue}")
seconds=${2:-5}
concurrency=(1 16 64 256)
target='/index.php?c=SearchList&keyword=Pro&page=1'

for tool in nginx wrk ab; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] ||
    { echo "bench-catalogue: needs $tool (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
nginx=$(command -v nginx || echo /usr/sbin/nginx)

work=$(mktemp -d /tmp/bench-catalogue-XXXXXX)
catalogue_pid=
nginx_pid=
finish() {
  [ -n "$catalogue_pid" ] && kill "$catalogue_pid" 2>/dev/null && wait "$catalogue_pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null && wait "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

# A catalogue on port 0 prints the port it got.
start_catalogue() {  # log file; sets catalogue_pid and catalogue_port
  coproc CATALOGUE { exec "$catalogue" --listen 127.0.0.1:0 2>"$1"; }
  catalogue_pid=$CATALOGUE_PID
  local line
  read -r line <&"${CATALOGUE[0]}"
  catalogue_port=${line##*:}
}

# A free loopback port for nginx: one the system gave a catalogue, given back.
start_catalogue /dev/null
nginx_port=$catalogue_port
kill "$catalogue_pid"; wait "$catalogue_pid" 2>/dev/null || true

start_catalogue "$work/catalogue.log"
catalogue_url="http://127.0.0.1:$catalogue_port$target"
nginx_url="http://127.0.0.1:$nginx_port$target"

# The page nginx serves: the catalogue's own answer to the same address, its body.
mkdir -p "$work/html"
exec 3<>"/dev/tcp/127.0.0.1/$catalogue_port"
printf 'GET %s HTTP/1.0\r\nHost: 127.0.0.1:%s\r\n\r\n' "$target" "$catalogue_port" >&3
LC_ALL=C sed '1,/^\r$/d' <&3 >"$work/html/page.html"
exec 3<&-
chmod 755 "$work" "$work/html"
chmod 644 "$work/html/page.html"
cat >"$work/nginx.conf" <<EOF
daemon off;
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx-error.log warn;
events { worker_connections 4096; }
http {
  access_log $work/nginx-access.log;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  keepalive_requests 1000000;
  server {
    listen 127.0.0.1:$nginx_port backlog=4096;
    root $work/html;
    location / {
      default_type "text/html; charset=gbk";
      try_files /page.html =404;
    }
  }
}
EOF
"$nginx" -p "$work" -c "$work/nginx.conf" -e "$work/nginx-error.log" &
nginx_pid=$!
answers() { ab -q -n 1 "$1" >/dev/null 2>&1; }
for _ in $(seq 100); do answers "$nginx_url" && break; sleep 0.05; done
answers "$nginx_url" || { echo "bench-catalogue: nginx did not start" >&2; cat "$work/nginx-error.log" >&2; exit 1; }

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$catalogue_pid/status"; }
# Warm both up at the highest concurrency of each client, then take the catalogue's
# memory as it serves: what grows after that is what the requests leave behind.
for url in "$catalogue_url" "$nginx_url"; do
  wrk -t2 -c"${concurrency[-1]}" -d1s "$url" >/dev/null
  ab -q -n 5000 -c "${concurrency[-1]}" "$url" >/dev/null
done
rss_before=$(rss_kib)
catalogue_requests=0

# wrk: "Requests/sec:", the latency distribution's 50% and 99%, errors.
run_wrk() {  # url concurrency -> "rps p50 p99 failed"
  local threads=2
  [ "$2" -lt 2 ] && threads=1
  wrk -t"$threads" -c"$2" -d"${seconds}s" --latency "$1" 2>&1 | awk '
    function ms(v) { if (v ~ /us$/) return v / 1000; if (v ~ /ms$/) return v + 0; if (v ~ /s$/) return v * 1000; return v }
    /Requests\/sec:/ { rps = $2 }
    /^ +50%/ { p50 = ms($2) }
    /^ +99%/ { p99 = ms($2) }
    /requests in/ { total = $1 }
    /Socket errors:/ { gsub(/,/, ""); failed += $4 + $6 + $8 + $10 }
    /Non-2xx or 3xx responses:/ { failed += $5 }
    END { printf "%.0f %.2f %.2f %d %d\n", rps, p50, p99, failed, total }'
}

# ab: "Requests per second:", the percentiles 50% and 99%, "Failed requests:" and
# non-2xx answers.
run_ab() {  # url concurrency -> "rps p50 p99 failed total"
  ab -q -t "$seconds" -n 10000000 -c "$2" "$1" 2>&1 | awk '
    /Requests per second:/ { rps = $4 }
    /^ +50%/ { p50 = $2 }
    /^ +99%/ { p99 = $2 }
    /Complete requests:/ { total = $3 }
    /Failed requests:/ { failed += $3 }
    /Non-2xx responses:/ { failed += $3 }
    END { printf "%.0f %.2f %.2f %d %d\n", rps, p50, p99, failed, total }'
}

echo "bench-catalogue: $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "page: $(stat -c %s "$work/html/page.html") bytes; ${seconds} s per run; catalogue $catalogue, nginx $("$nginx" -v 2>&1 | sed 's/.*\///')"
echo
echo "| client | c | catalogue req/s | nginx req/s | ratio | catalogue p50 / p99 ms | nginx p50 / p99 ms | failed (catalogue / nginx) |"
echo "|---|---|---|---|---|---|---|---|"
for client in wrk ab; do
  for c in "${concurrency[@]}"; do
    read -r c_rps c_p50 c_p99 c_failed c_total < <("run_$client" "$catalogue_url" "$c")
    read -r n_rps n_p50 n_p99 n_failed _ < <("run_$client" "$nginx_url" "$c")
    catalogue_requests=$((catalogue_requests + c_total))
    ratio=$(awk -v a="$c_rps" -v b="$n_rps" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
    label="wrk (keep-alive)"
    [ "$client" = ab ] && label="ab (HTTP/1.0, new connection)"
    echo "| $label | $c | $c_rps | $n_rps | $ratio | $c_p50 / $c_p99 | $n_p50 / $n_p99 | $c_failed / $n_failed |"
  done
done
sleep 1
rss_after=$(rss_kib)
echo
awk -v before="$rss_before" -v after="$rss_after" -v n="$catalogue_requests" 'BEGIN {
  printf "catalogue RSS: %.1f MiB before, %.1f MiB after %d requests: %+.2f MiB, %+.3f MiB per 100,000 requests\n",
    before / 1024, after / 1024, n, (after - before) / 1024, (n > 0 ? (after - before) / 1024 * 100000 / n : 0) }'
