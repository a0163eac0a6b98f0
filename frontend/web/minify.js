// The page's files made smaller for the wire:
//   node minify.js TERSER SCRIPT      the program's script, in place, after the link: terser's
//                                     compression and short names, the script's top-level ones
//                                     too (nothing outside it uses them: the page's head and the
//                                     tests reach it through window's properties)
//   node minify.js --html FROM TO     the page: without its comments and its lines' indentation
//                                     (it has no preformatted text)
// TERSER: where Debian's terser module is.
'use strict';
const fs = require('node:fs');

function fail(file, error) {
  console.error(`minify.js: ${file}: ${error.message}`);
  process.exit(1);
}

const [first, from, to] = process.argv.slice(2);
if (first === '--html') {
  try {
    const html = fs.readFileSync(from, 'utf8')
                     .replace(/<!--[\s\S]*?-->/g, '')
                     .replace(/\/\*[\s\S]*?\*\//g, '')
                     .replace(/^[ \t]*\/\/.*\n/gm, '')
                     .replace(/^[ \t]+/gm, '')
                     .replace(/\n{2,}/g, '\n');
    fs.writeFileSync(to, html);
  } catch (error) {
    fail(from, error);
  }
} else {
  require(first)
      .minify(fs.readFileSync(from, 'utf8'), {compress: {passes: 2}, mangle: true, toplevel: true})
      .then((result) => fs.writeFileSync(from, result.code), (error) => fail(from, error));
}
