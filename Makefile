# trx: the README's commands. Each installs what is missing first.
#   make run    build a Release trx and run the quickstart example
#   make test   build with sanitizers and run every test through CTest, then
#               build optimised and run them again (a fault that only an
#               optimised build shows, and the program's own operator new,
#               which sanitizer builds replace, are tested there)
#   make bench  build and run the benchmarks (Release)
#   make fuzz   build the fuzz targets with clang and run each FUZZ_SECONDS
#               (FUZZ_TARGETS="numerics_reader gli_reader" runs only those)

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
# libFuzzer's entropic schedule keeps per-feature bookkeeping on every run,
# which took two thirds of the time of the geometry target; the classic
# schedule is used instead. fuzz/options/<target>.options adds flags of one
# target (the geometry targets keep their inputs to 256 and 512 bytes: the
# library reader triangulates its surfaces, which grows fast with their size).
FUZZ_FLAGS ?= -entropic=0
BENCH_FILTER ?= .

.PHONY: run test bench fuzz clean

run:
	@scripts/install-deps.sh build
	cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRX_TESTS=OFF
	cmake --build build/release --target trx -j $(JOBS)
	@scripts/run-example.sh

test:
	@scripts/install-deps.sh build test
	cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DTRX_SANITIZE=ON
	cmake --build build/ci -j $(JOBS)
	ctest --test-dir build/ci --output-on-failure -j $(JOBS) --timeout 600
	cmake -S . -B build/ci-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRX_TESTS=ON
	cmake --build build/ci-release -j $(JOBS)
	ctest --test-dir build/ci-release --output-on-failure -j $(JOBS) --timeout 600

bench:
	@scripts/install-deps.sh build bench
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRX_TESTS=OFF -DTRX_BENCH=ON
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; "$$b" --benchmark_filter='$(BENCH_FILTER)' || exit 1; \
	done

fuzz:
	@scripts/install-deps.sh build fuzz
	CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DTRX_TESTS=OFF -DTRX_FUZZ=ON
	cmake --build build/fuzz -j $(JOBS)
	@for f in build/fuzz/fuzz/*_fuzz; do \
	  [ -x "$$f" ] || continue; name=$$(basename $$f _fuzz); \
	  if [ -n "$(FUZZ_TARGETS)" ]; then \
	    case " $(FUZZ_TARGETS) " in *" $$name "*) ;; *) continue ;; esac; \
	  fi; \
	  corpus=build/fuzz/corpus/$$name; mkdir -p $$corpus; \
	  echo "== $$f ($(FUZZ_SECONDS) s)"; \
	  seeds=fuzz/corpus/$$name; [ -d $$seeds ] || seeds=; \
	  dict=fuzz/dict/$$name.dict; [ -f $$dict ] && dict=-dict=$$dict || dict=; \
	  opts=fuzz/options/$$name.options; [ -f $$opts ] && opts=$$(cat $$opts) || opts=; \
	  "$$f" -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 $(FUZZ_FLAGS) $$dict $$opts \
	    -artifact_prefix=build/fuzz/ -print_final_stats=1 $$corpus $$seeds || exit 1; \
	done

clean:
	rm -rf build
