// The program's script made smaller after the link, in place: terser's compression and short
// names, the script's top-level ones too (nothing outside it uses them: the page's head and the
// tests reach it through window's properties, which keep their names).
// usage: node minify.js TERSER FILE   (TERSER: where the terser module is)
'use strict';
const fs = require('node:fs');

const [terser, file] = process.argv.slice(2);
require(terser)
    .minify(fs.readFileSync(file, 'utf8'), {compress: {passes: 2}, mangle: true, toplevel: true})
    .then((result) => fs.writeFileSync(file, result.code), (error) => {
      console.error(`minify.js: ${file}: ${error.message}`);
      process.exit(1);
    });
