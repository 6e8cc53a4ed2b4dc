// ESLint for the page's scripts (web/), its tests and benchmarks (this
// folder) and the Windows console's test (tests/windows/): the recommended
// rules, and no name that hides another (the
// browser's and node's own globals among them: a script's Element is not
// the DOM's) or is used before it is defined. Run from the checkout's root:
//   npx --prefix tests/web eslint --config tests/web/eslint.config.mjs web tests/web tests/windows
import js from '@eslint/js';
import globals from 'globals';

const strict = {
  'no-shadow': ['error', {builtinGlobals: true, hoist: 'all'}],
  'no-use-before-define': ['error', {functions: false, classes: true, variables: true}],
};

export default [
  {ignores: ['**/node_modules/**']},
  js.configs.recommended,
  // The page's modules; the classic scripts it loads before them define
  // JacobiModule (jacobi.js, emscripten's) and uPlot (vendor/uPlot.iife.min.js).
  {
    files: ['web/**/*.js'],
    ignores: ['web/service-worker.js', 'web/Text.js'],
    languageOptions: {sourceType: 'module',
                      globals: {...globals.browser, JacobiModule: 'readonly', uPlot: 'readonly'}},
    rules: strict,
  },
  // The service worker, a classic worker script.
  {
    files: ['web/service-worker.js'],
    languageOptions: {sourceType: 'script', globals: globals.serviceworker},
    rules: strict,
  },
  // How texts cross to the run: included in jacobi.js (emscripten's
  // --pre-js), beside the module's own HEAPU8, _malloc and setValue.
  {
    files: ['web/Text.js'],
    languageOptions: {sourceType: 'script',
                      globals: {...globals.browser, HEAPU8: 'readonly', _malloc: 'readonly',
                                setValue: 'readonly'}},
    rules: {...strict, 'no-unused-vars': ['error', {varsIgnorePattern: '^page(New)?Text$'}]},
  },
  // The tests and benchmarks: node modules, whose functions passed to
  // the page run in the browser.
  {
    files: ['tests/web/**/*.mjs', 'tests/windows/**/*.mjs'],
    languageOptions: {sourceType: 'module', globals: {...globals.node, ...globals.browser}},
    rules: strict,
  },
];
