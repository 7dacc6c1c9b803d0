// eslint for the explorer page's script (tools/format.sh runs it): the recommended rules and lines of
// at most 120 columns, for a classic script in a browser, after the graph library that the page loads
// before it.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    files: ['explorer.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'script',
      globals: {...globals.browser, cytoscape: 'readonly'},
    },
    // The width of the C and C++ sources (.clang-format).
    rules: {'max-len': ['error', {code: 120}]},
  },
];
