#!/usr/bin/env bash
# Runs every bench program of the built tree (build/bin) once, one after the other, and keeps what
# each printed in build/bench-results/<time>/: one file a program (ReportPageBench one a row, each
# row in a process of its own, as its peak memory is the process's), with the load average before
# and after it. The screens are painted on an X server of their own where xvfb-run is installed.
#   scripts/bench.sh                 every program
#   scripts/bench.sh ScaleBench ...  the programs named
set -uo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
out=build/bench-results/$(date +%Y%m%d-%H%M%S)
mkdir -p "$out"
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
if command -v xvfb-run >/dev/null; then
  unset QT_QPA_PLATFORM
  screen=(xvfb-run -a -s "-screen 0 1920x1080x24")
else
  export QT_QPA_PLATFORM=offscreen
  screen=()
fi
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  programs=(BalanceBench QueryBench GridBench ScaleBench HomePageBench ProgramStartBench
            RegisterPageBench ReportFiguresBench BookOpsBench ExportTextBench ReportPageBench)
fi

load() { cut -d' ' -f1-3 /proc/loadavg; }

# One run of a program (and a filter); its output and the loads into the file named.
run() {
  local file=$1; shift
  {
    echo "# $* — $(date '+%F %T'), load before $(load)"
    "${screen[@]}" "$bin/$1" "${@:2}" 2>&1
    echo "# rc $? — $(date '+%F %T'), load after $(load)"
  } >"$out/$file.txt"
  grep -E '^(BM_|# )' "$out/$file.txt"
}

for p in "${programs[@]}"; do
  if [ "$p" = ReportPageBench ]; then
    while read -r row; do
      name=${row%%/iterations*}
      run "$p-${name//[\/:]/_}" "$p" "--benchmark_filter=^${name}/"
    done < <(QT_QPA_PLATFORM=offscreen "$bin/$p" --benchmark_list_tests 2>/dev/null | grep '^BM_')
  else
    run "$p" "$p"
  fi
done
echo "results in $out"
