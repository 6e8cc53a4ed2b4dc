# The WebAssembly build with Debian's emscripten (emcmake cmake ...): the
# core, its tests and the console for node, and the web page (web/).

# The sweeps two doubles a vector with WebAssembly SIMD (solver/sweeps/simd128/);
# OFF: one at a time, for engines without SIMD (and to measure the gain).
option(JACOBI_WASM_SIMD "Sweep with WebAssembly SIMD (-msimd128)" ON)

# A run ends with an exception; emscripten ignores them (a throw aborts)
# unless they are asked for at compile and at link.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# The stack, the same 5 MiB under every emscripten (the default until 3.1.27,
# which gives 64 KiB): the tests keep systems of order up to 100, 84 KB
# each, on it. The program's own record is static and the history's are on
# the heap, but the page and the console get the same room. Emscripten
# 3.1.25 renamed the setting.
if(NOT EMSCRIPTEN_VERSION)
  message(FATAL_ERROR "The emscripten toolchain set no EMSCRIPTEN_VERSION; build with emcmake cmake")
endif()
if(EMSCRIPTEN_VERSION VERSION_LESS 3.1.25)
  add_link_options(-sTOTAL_STACK=5MB)
else()
  add_link_options(-sSTACK_SIZE=5MB)
endif()
# A program that overruns its stack aborts with "stack overflow" rather than
# writing over its static data: every change of the stack pointer is
# checked (the page checks less, web/CMakeLists.txt).
add_link_options(-sSTACK_OVERFLOW_CHECK=2)

# An optimising link runs node on emscripten's own JavaScript, which needs
# Debian's node modules (acorn) from /usr/share/nodejs, where node does not
# look by itself.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

# Programs are run by node unless they say otherwise (the page does): the
# module compiled before main (node 18 and later would fetch it as a URL),
# and the exit status of main passed on to the shell.
add_link_options(-sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1)

# The tests run under node; emcmake asks it for --experimental-wasm-threads,
# a flag that node 20 refuses (nothing here uses threads).
find_program(JACOBI_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${JACOBI_NODE} CACHE FILEPATH "Runs the WebAssembly programs" FORCE)
