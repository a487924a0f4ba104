# Entry points for a fresh Debian machine. Each target installs what it needs.
# deps, build, demo, test and package are scripts/build.sh, which needs no make
# (the README's commands call it with bash).
BUILD      ?= build
BUILD_ASAN ?= build-asan
BUILD_XLS_FALLBACK ?= build-xls-fallback
JOBS       ?= $(shell nproc)
CMAKE_FLAGS ?=
BUILD_SH   = BUILD='$(BUILD)' JOBS='$(JOBS)' CMAKE_FLAGS='$(CMAKE_FLAGS)' bash scripts/build.sh

.PHONY: deps build demo test test-asan test-xls-fallback bench package pictures clean

deps:
	bash scripts/install-deps.sh

build:
	$(BUILD_SH) build

# The main job on the embedded demo database.
demo:
	$(BUILD_SH) demo

test:
	$(BUILD_SH) test

# Leaks are checked: scripts/lsan.supp names the system libraries whose
# process-lifetime caches are not freed at exit. The library-loading tests put
# a second copy of Dastrel.so (or one lacking a procedure) into a temporary
# host folder on purpose, so ODR checks report only globals whose sizes differ.
test-asan: deps
	cmake -S . -B $(BUILD_ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQEL_SANITIZE=ON -DQEL_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_ASAN) -j $(JOBS)
	cd $(BUILD_ASAN) && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1:detect_odr_violation=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
		ctest --output-on-failure -j $(JOBS)

# The workbook writer's tests with its rows written by libxlsxwriter's own
# calls, as a build against another version of the library writes them:
# platform/xls and what it needs only, in a build of its own.
test-xls-fallback: deps
	cmake -S . -B $(BUILD_XLS_FALLBACK) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQEL_XLSX_FAST_ROWS=OFF -DQEL_BUILD_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD_XLS_FALLBACK) -j $(JOBS) --target xls_tests
	QT_QPA_PLATFORM=offscreen $(BUILD_XLS_FALLBACK)/test-bin/xls_tests
	LC_ALL=ru_RU.UTF-8 QT_QPA_PLATFORM=offscreen $(BUILD_XLS_FALLBACK)/test-bin/xls_tests

# The Debian package, $(BUILD)/qel-reports_<version>_<arch>.deb: the program
# below /opt/qel-reports, its menu entry, its dependencies.
package:
	$(BUILD_SH) package

bench: build
	bash scripts/bench.sh $(BUILD)

# Pictures of every window in every mode, page and language: $(BUILD)/pictures.
pictures: build
	bash scripts/window-pictures.sh $(BUILD)/pictures $(BUILD)

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_XLS_FALLBACK)
