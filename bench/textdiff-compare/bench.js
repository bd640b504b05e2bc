// The reference diff library on the same pairs as bench_textdiff (the oracle corpus): difference
// without a time limit, then the semantic clean-up, whole passes timed for N seconds after a
// warm-up. Prints one JSON line {"pairsPerSecond"}.
//   node bench.js [corpus.jsonl] [--seconds N]
'use strict';
const fs = require('fs');
const path = require('path');

const oracle = path.join(__dirname, '..', '..', 'tests', 'oracles', 'textdiff');
const DiffMatchPatch = require(path.join(oracle, 'node_modules', 'diff-match-patch'));
const args = process.argv.slice(2);
const at = args.indexOf('--seconds');
const seconds = at >= 0 ? Number(args.splice(at, 2)[1]) : 2;
const corpusPath = args[0] || path.join(oracle, 'textdiff-fixture.jsonl');
const pairs = fs.readFileSync(corpusPath, 'utf8')
                  .split('\n')
                  .filter((l) => l.length > 0)
                  .map((l) => JSON.parse(l))
                  .map((row) => [row.a, row.b]);

const dmp = new DiffMatchPatch();
dmp.Diff_Timeout = 0;
const pass = () => {
    for (const [a, b] of pairs) {
        const diffs = dmp.diff_main(a, b, true);
        dmp.diff_cleanupSemantic(diffs);
    }
};
for (let i = 0; i < 3; ++i)
    pass();
let passes = 0;
const start = process.hrtime.bigint();
let elapsed = 0;
do {
    pass();
    ++passes;
    elapsed = Number(process.hrtime.bigint() - start) / 1e9;
} while (elapsed < seconds);
console.log(JSON.stringify({ pairsPerSecond : Math.round((passes * pairs.length) / elapsed) }));
