// Times the program's fit of FSRS-6's parameters against FSRS's reference
// optimizer (computeParameters of the npm package
// @open-spaced-repetition/binding 0.5.0, enableShortTerm) on the committed
// logs, in the same run, and prints each ratio. Needs Node.js; CI does not run
// it. The program's time is a whole run of zettelkram-check --fit (reading
// the log included); the reference's is computeParameters alone, on the items
// made beforehand.
//
//   npm install --prefix /tmp/fsrs-binding @open-spaced-repetition/binding@0.5.0
//   node bench/fit-vs-reference.mjs /tmp/fsrs-binding build/default/bin/zettelkram-check [runs]

import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { ZoneOffset } from '../tests/core/fixtures/reference-helpers.mjs';

const [prefix, checkTool, runsText = '3'] = process.argv.slice(2);
if (!prefix || !checkTool) {
    console.error('usage: node fit-vs-reference.mjs <npm prefix with the binding> <zettelkram-check> [runs]');
    process.exit(64);
}
const binding = createRequire(join(prefix, 'package.json'))('@open-spaced-repetition/binding');
const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const fixtures = join(root, 'tests', 'core', 'fixtures', 'fit');
const grammar = join(root, 'build', 'default', 'share', 'zettelkram', 'shipped', 'JLPTGrammar.dat');

const learners = new Map();
for (const line of readFileSync(join(fixtures, 'fit-reference.tsv'), 'utf8').split('\n')) {
    if (!line || line.startsWith('#')) continue;
    const [name, zone, dayStart, answers] = line.split('\t');
    learners.set(name, { zone, dayStart: Number(dayStart), answers: Number(answers) });
}
// The fit starts from the settings' parameters: none here, the defaults.
const fitEnv = { ...process.env, XDG_CONFIG_HOME: mkdtempSync(join(tmpdir(), 'zk-fit-')) };
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const seconds = (start) => Number(process.hrtime.bigint() - start) / 1e9;
for (const [name, learner] of learners) {
    const log = join(fixtures, `${name}.reviews.tsv`);
    const ids = new Map();
    const rows = ['card_id,review_time,review_rating,review_state,review_duration'];
    for (const line of readFileSync(log, 'utf8').split('\n').slice(1)) {
        if (!line) continue;
        const [time, word, grade, ms] = line.split('\t');
        const first = !ids.has(word);
        if (first) ids.set(word, ids.size + 1);
        rows.push(`${ids.get(word)},${Date.parse(time)},${grade},${first ? 0 : 1},${ms}`);
    }
    const items = binding.convertCsvToFsrsItems(Buffer.from(rows.join('\n') + '\n'), learner.dayStart, learner.zone,
        (ms, zone) => ZoneOffset(zone, ms));
    const reference = [], program = [];
    for (let run = 0; run < Number(runsText); ++run) {
        let start = process.hrtime.bigint();
        await binding.computeParameters(items, { enableShortTerm: true });
        reference.push(seconds(start));
        start = process.hrtime.bigint();
        try {
            execFileSync(checkTool, ['--fit', '--reviews', log, '--time-zone', learner.zone, '--day-start',
                String(learner.dayStart), '--at', '2030-01-01T00:00:00Z', grammar], { env: fitEnv });
        } catch (e) { /* a fit that is not better still took its time */ }
        program.push(seconds(start));
    }
    console.log(`${name} (${learner.answers} answers): program ${median(program).toFixed(3)} s, reference `
        + `${median(reference).toFixed(3)} s, ratio ${(median(program) / median(reference)).toFixed(2)}x`);
}
