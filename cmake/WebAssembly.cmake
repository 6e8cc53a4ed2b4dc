# The WebAssembly build with Debian's emscripten (emcmake cmake ...): the
# core, its tests and the console for node, and the web page (web/).

# The sweeps two doubles a vector with WebAssembly SIMD (solver/sweeps/wasm/);
# OFF: one at a time, for engines without SIMD (and to measure the gain).
option(JACOBI_WASM_SIMD "Sweep with WebAssembly SIMD (-msimd128)" ON)

# A run ends with an exception; emscripten ignores them (a throw aborts)
# unless they are asked for at compile and at link.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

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
