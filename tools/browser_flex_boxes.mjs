#!/usr/bin/env node
// Random flexbox trees with the boxes a browser gives them, as test data for
// the layout solver (tests/engine/ui/layout/browser_trees_test.cpp).
//
//   node tools/browser_flex_boxes.mjs COUNT SEED > tests/engine/ui/layout/data/browser_trees.txt
//
// Needs a headless browser at $BROWSER (default /usr/bin/chromium); it is a
// tool for regenerating the data, not something the build or the tests run.
//
// Output: for each tree a line `tree INDEX window WIDTH HEIGHT`, then one line
// per node in pre-order, indented two spaces per level:
//   X Y W H [content W H | words N] | CSS declarations
// X Y is the border box's top-left corner relative to the parent's border box
// (the window for the root); `hidden` stands for the box of a node under
// display: none. `content W H` is a leaf holding a W × H block; `words N` a
// leaf of N words 30 px wide in 16 px lines, one break opportunity between
// each two. The declarations are applied on top of the base every node
// shares (border-box sizing, display: flex, relative position, solid borders
// of width 0; the root is absolute, leaves are blocks).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const count = Number(process.argv[2] ?? 400);
const seed = Number(process.argv[3] ?? 1);
const browser = process.env.BROWSER ?? '/usr/bin/chromium';

// mulberry32: small, seedable, the same on every machine.
function rng(a) {
    return () => {
        a = (a + 0x6d2b79f5) | 0;
        let t = Math.imul(a ^ (a >>> 15), 1 | a);
        t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}
const random = rng(seed);
const int = (lo, hi) => lo + Math.floor(random() * (hi - lo + 1));
const pick = (list) => list[Math.floor(random() * list.length)];
const chance = (oneIn) => random() * oneIn < 1;

const size = () => (chance(4) ? `${pick([10, 25, 35, 50, 100])}%` : `${int(0, 160)}px`);
const edge = () => (chance(5) ? `${pick([5, 10])}%` : `${int(0, 12)}px`);
const inset = () => (chance(4) ? `${pick([0, 10, 50])}%` : `${int(-10, 100)}px`);
const sides = ['left', 'right', 'top', 'bottom'];

function style(isRoot) {
    const d = [];
    const add = (p, v) => d.push(`${p}:${v}`);
    if (chance(2)) add('flex-direction', pick(['row', 'column', 'row-reverse', 'column-reverse']));
    if (chance(4)) add('flex-wrap', pick(['wrap', 'wrap-reverse']));
    if (chance(3)) add('flex-grow', int(1, 3));
    if (chance(4)) add('flex-shrink', pick([0, 2, 3]));
    if (chance(5)) add('flex-basis', chance(3) ? 'auto' : size());
    if (chance(3)) add('justify-content', pick(['flex-end', 'center', 'space-between', 'space-around', 'space-evenly']));
    if (chance(3)) add('align-items', pick(['flex-start', 'flex-end', 'center']));
    // An absolutely placed box (the root is one) takes its parent's
    // alignment for its static position only: its own align-self would
    // align it between its insets, which is not flexbox layout.
    const absolute = isRoot || chance(7);
    if (!absolute && chance(5)) add('align-self', pick(['flex-start', 'flex-end', 'center', 'stretch']));
    if (chance(4)) add('align-content', pick(['flex-start', 'flex-end', 'center', 'space-between', 'space-around', 'space-evenly']));
    if (chance(5)) add('row-gap', edge());
    if (chance(5)) add('column-gap', edge());
    if (chance(3)) add('width', size());
    if (chance(3)) add('height', size());
    // Min sizes: mostly 0, else the automatic minimum or a size of their own.
    for (const p of ['min-width', 'min-height']) {
        if (chance(4)) add(p, size());
        else if (!chance(3)) add(p, '0');
    }
    if (chance(6)) add('max-width', size());
    if (chance(6)) add('max-height', size());
    // Shorthands list top, right, bottom, left.
    const four = (value) => [0, 1, 2, 3].map(value).join(' ');
    if (chance(4)) add('padding', four(edge));
    if (chance(5)) add('margin', four(() => (chance(4) ? 'auto' : chance(4) ? `${int(-8, -1)}px` : edge())));
    if (chance(6)) add('border-width', four(() => `${int(0, 4)}px`));
    if (chance(8)) add('overflow', 'hidden');
    if (absolute && !isRoot) add('position', 'absolute');
    if (isRoot || chance(4)) for (const s of sides) if (chance(3)) add(s, inset());
    if (!isRoot && chance(15)) add('display', 'none');
    return d.join(';');
}

// A tree of at most `budget.left` nodes below the root.
function tree(depth, budget, isRoot) {
    const n = { css: style(isRoot), children: [] };
    const kids = depth >= 3 ? 0 : int(0, depth === 0 ? 4 : 3);
    if (kids === 0 && !isRoot) {
        if (chance(3)) n.content = [int(0, 80), int(0, 80)];
        else if (chance(3)) n.words = int(1, 6);
    }
    for (let i = 0; i < kids && budget.left > 0; ++i) {
        --budget.left;
        n.children.push(tree(depth + 1, budget, false));
    }
    return n;
}

function html(node, isRoot) {
    const leaf = node.content || node.words;
    const base = `box-sizing:border-box;display:${leaf ? 'block' : 'flex'};position:${isRoot ? 'absolute' : 'relative'};border:0 solid`;
    let inner = '';
    if (node.content) inner = `<i style="display:block;width:${node.content[0]}px;height:${node.content[1]}px"></i>`;
    if (node.words) inner = Array(node.words).fill('<i style="display:inline-block;width:30px;height:16px;vertical-align:top"></i>').join(' ');
    const text = node.words ? ';font-size:0;line-height:0' : '';
    return `<div class="n" style="${base}${text};${node.css}">${inner}${node.children.map((c) => html(c, false)).join('')}</div>`;
}

const trees = [];
for (let i = 0; i < count; ++i) {
    const window = [int(0, 12) === 0 ? 0 : int(40, 600), int(40, 600)];
    trees.push({ window, root: tree(0, { left: int(1, 14) }, true) });
}

const page = `<!doctype html><html><body style="margin:0">${trees
    .map((t) => `<div class="win" style="position:relative;width:${t.window[0]}px;height:${t.window[1]}px">${html(t.root, true)}</div>`)
    .join('')}<script>
const out = [...document.querySelectorAll('.win')].map((win) =>
    [...win.querySelectorAll('.n')].map((e) => {
        if (!e.getClientRects().length) return null;
        const b = e.getBoundingClientRect();
        const p = (e.parentElement.closest('.n') || win).getBoundingClientRect();
        return [b.left - p.left, b.top - p.top, b.width, b.height];
    }));
document.body.innerHTML = '<pre id="out"></pre>';
document.getElementById('out').textContent = JSON.stringify(out);
</script></body></html>`;

const dir = mkdtempSync(join(tmpdir(), 'flex-boxes-'));
try {
    writeFileSync(join(dir, 'page.html'), page);
    const dom = execFileSync(browser, [
        '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        `--user-data-dir=${join(dir, 'profile')}`, '--dump-dom', `file://${join(dir, 'page.html')}`,
    ], { encoding: 'utf8', maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'ignore'] });
    const boxes = JSON.parse(dom.match(/<pre id="out">([^<]*)<\/pre>/)[1]);

    const lines = [];
    trees.forEach((t, i) => {
        lines.push(`tree ${i} window ${t.window[0]} ${t.window[1]}`);
        let k = 0;
        const emit = (node, depth) => {
            const b = boxes[i][k++];
            const kind = node.content ? ` content ${node.content.join(' ')}` : node.words ? ` words ${node.words}` : '';
            lines.push(`${'  '.repeat(depth)}${b ? b.join(' ') : 'hidden'}${kind} | ${node.css}`);
            node.children.forEach((c) => emit(c, depth + 1));
        };
        emit(t.root, 0);
    });
    process.stdout.write(lines.join('\n') + '\n');
} finally {
    rmSync(dir, { recursive: true, force: true });
}
