// eslint for the explorer page's scripts (tools/format.sh runs it): the recommended rules and lines of
// at most 120 columns, for a classic script in a browser, after the graph library that the page loads
// before it.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['explorer.js', 'diff.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'script',
      // diff.js comes first in the page and defines regioncatDiffMode for explorer.js.
      globals: {...globals.browser, cytoscape: 'readonly', regioncatDiffMode: 'readonly'},
    },
    // The width of the C and C++ sources (.clang-format).
    rules: {'max-len': ['error', {code: 120}]},
  },
  {
    files: ['diff.js'],
    languageOptions: {globals: {regioncatDiffMode: 'off'}},
  },
];
