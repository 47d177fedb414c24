// Opens the HTML pages of kworender view and diff in headless Chromium and checks them as a
// person would look at them: nothing in the console, nothing fetched from outside, every
// page of the document drawn (the screenshot is not blank where an element is), and in a
// diff every listed difference marked in its colour over the element it names.
//
//   node check_pages.mjs [--shots DIR] view=PAGE.html ... diff=PAGE.html@COUNT ...
//
// COUNT is how many element lines the text report of that diff has. With --shots the first
// view and diff pages are also saved as DIR/view.png and DIR/diff.png.
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';
import { pathToFileURL } from 'node:url';
import path from 'node:path';

const WHITE_ENOUGH = 245; // a channel above this counts as paper
const MARK_COLOURS = {
  removed: ([r, g, b]) => r > 170 && g < 130 && b < 130,
  added: ([r, g, b]) => g > 110 && r < 120 && b < 130,
  changed: ([r, g, b]) => r > 190 && g > 60 && g < 175 && b < 90,
};

const args = process.argv.slice(2);
let shots = null;
const pages = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--shots') {
    shots = args[++i];
    continue;
  }
  const [kind, rest] = args[i].split(/=(.*)/s);
  if (kind === 'view') {
    pages.push({ kind, file: rest });
  } else if (kind === 'diff' && rest.includes('@')) {
    const at = rest.lastIndexOf('@');
    pages.push({ kind, file: rest.slice(0, at), count: Number(rest.slice(at + 1)) });
  } else {
    console.error(`check_pages: not view=FILE or diff=FILE@COUNT: ${args[i]}`);
    process.exit(2);
  }
}

const failures = [];
const fail = (page, message) => failures.push(`${page.file}: ${message}`);

// An element's box in CSS pixels of the whole document, wherever it is scrolled to.
function documentBox(locator) {
  return locator.evaluate((element) => {
    const r = element.getBoundingClientRect();
    return { x: r.x + scrollX, y: r.y + scrollY, width: r.width, height: r.height };
  });
}

// The pixels of an element's screenshot, with a function that tells whether any pixel inside
// a box (a documentBox) passes a test.
async function pixelsOf(locator) {
  const png = PNG.sync.read(await locator.screenshot());
  const box = await documentBox(locator);
  const scale = png.width / box.width;
  return {
    any(area, test) {
      const x0 = Math.max(0, Math.floor((area.x - box.x) * scale));
      const y0 = Math.max(0, Math.floor((area.y - box.y) * scale));
      const x1 = Math.min(png.width, Math.ceil((area.x + area.width - box.x) * scale) + 1);
      const y1 = Math.min(png.height, Math.ceil((area.y + area.height - box.y) * scale) + 1);
      for (let y = y0; y < y1; ++y) {
        for (let x = x0; x < x1; ++x) {
          const at = (y * png.width + x) * 4;
          if (test([png.data[at], png.data[at + 1], png.data[at + 2]])) {
            return true;
          }
        }
      }
      return false;
    },
  };
}

const inked = ([r, g, b]) => r < WHITE_ENOUGH || g < WHITE_ENOUGH || b < WHITE_ENOUGH;

function overlaps(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Every drawn element of every sheet has ink inside its box, and a title naming it.
async function checkSheets(page, tab) {
  const sheets = tab.locator('svg.sheet');
  const count = await sheets.count();
  let elements = 0;
  for (let s = 0; s < count; ++s) {
    const sheet = sheets.nth(s);
    const pixels = await pixelsOf(sheet);
    const sheetBox = await documentBox(sheet);
    const shapes = await sheet.evaluate((svg) =>
      [...svg.querySelectorAll('[id]:not(.mark)')].map((shape) => {
        const r = shape.getBoundingClientRect();
        const title = shape.querySelector('title');
        return {
          id: shape.id,
          box: { x: r.x + scrollX, y: r.y + scrollY, width: r.width, height: r.height },
          title: title ? title.textContent : '',
          empty: shape.tagName === 'text' && shape.textContent.trim() === (title ? title.textContent.trim() : ''),
        };
      }));
    for (const shape of shapes) {
      ++elements;
      if (!/^(BOX|LINE|ARROW|TEXT) -?\d{4,}/.test(shape.title)) {
        fail(page, `${shape.id} has no title naming its kind and number`);
      }
      if (shape.empty || shape.box.width === 0 && shape.box.height === 0) {
        continue; // nothing to draw
      }
      const box = shape.box;
      const grown = { x: box.x - 1, y: box.y - 1, width: box.width + 2, height: box.height + 2 };
      if (!overlaps(grown, sheetBox) || !pixels.any(grown, inked)) {
        fail(page, `${shape.id} (${shape.title.split('\n')[0]}) is not drawn: its box is blank`);
      }
    }
  }
  return { sheets: count, elements };
}

async function checkView(page, tab) {
  const listed = await tab.locator('nav li a').count();
  const { sheets, elements } = await checkSheets(page, tab);
  if (sheets !== listed || sheets === 0) {
    fail(page, `${sheets} pages drawn, ${listed} in the page list`);
  }
  // The page list jumps to each page.
  for (let n = listed; n >= 1; --n) {
    await tab.locator(`nav a[href="#page-${n}"]`).click();
    const [top, atBottom] = await tab.locator(`#page-${n}`).evaluate((section) =>
      [section.getBoundingClientRect().top, scrollY + innerHeight >= document.documentElement.scrollHeight - 1]);
    if (Math.abs(top) > 2 && !(top > 0 && atBottom)) {
      fail(page, `the page list's link to page ${n} leaves it at ${top}px`);
    }
  }
  return `${sheets} pages, ${elements} elements drawn`;
}

async function checkDiff(page, tab) {
  const entries = await tab.locator('ol.changes li').evaluateAll((items) =>
    items.map((item) => ({ change: item.className, text: item.textContent,
                           link: item.querySelector('a').getAttribute('href').slice(1),
                           sides: [item.dataset.old, item.dataset.new].filter(Boolean) })));
  if (entries.length !== page.count) {
    fail(page, `${entries.length} differences listed, the report has ${page.count}`);
  }
  await checkSheets(page, tab);
  let marked = 0;
  for (const entry of entries) {
    if (!entry.sides.includes(entry.link)) {
      fail(page, `"${entry.text}" links to ${entry.link}, not to one of its elements`);
    }
    for (const id of entry.sides) {
      const element = tab.locator(`[id="${id}"]`);
      if ((await element.count()) !== 1) {
        fail(page, `"${entry.text}" names ${id}, which is not on the page`);
        continue;
      }
      // The entry and the drawn element name the same thing: the entry starts with the label
      // of the element it was (the old one, where there is one), and a changed element keeps
      // its kind.
      const title = await element.evaluate((shape) => shape.querySelector('title').textContent);
      const label = title.split('\n')[0];
      const named = id === entry.sides[0] ? entry.text.startsWith(label)
                                          : entry.text.split(' ')[0] === label.split(' ')[0];
      if (!named) {
        fail(page, `"${entry.text}" names ${id}, whose title is ${label}`);
      }
      const mark = tab.locator(`rect.mark[data-for="${id}"]`);
      if ((await mark.count()) !== 1) {
        fail(page, `"${entry.text}" has no mark over ${id}`);
        continue;
      }
      const elementBox = await documentBox(element);
      const markBox = await documentBox(mark);
      if (!overlaps(elementBox, markBox)) {
        fail(page, `the mark for "${entry.text}" is not over ${id}`);
      }
      const klass = await mark.getAttribute('class');
      if (klass !== `mark ${entry.change}`) {
        fail(page, `the mark over ${id} is ${klass}, the entry ${entry.change}`);
      }
      const pixels = await pixelsOf(tab.locator('svg.sheet').filter({ has: element }));
      if (!pixels.any(markBox, MARK_COLOURS[entry.change])) {
        fail(page, `the mark over ${id} is not seen in ${entry.change}'s colour`);
      }
      ++marked;
    }
  }
  const marks = await tab.locator('rect.mark').count();
  if (marks !== marked) {
    fail(page, `${marks} marks drawn for ${marked} elements that differ`);
  }
  // Overlay puts each pair on one spot; the button brings them side by side again.
  const button = tab.locator('#mode');
  const pair = async () => {
    const sheets = tab.locator('.pair').first().locator('svg.sheet');
    return (await sheets.count()) === 2 ? [await documentBox(sheets.nth(0)), await documentBox(sheets.nth(1))] : null;
  };
  const sideBySide = await pair();
  await button.click();
  const overlaid = await pair();
  await button.click();
  const again = await pair();
  if (sideBySide && (Math.abs(overlaid[0].x - overlaid[1].x) > 1 || Math.abs(overlaid[0].y - overlaid[1].y) > 1 ||
                     Math.abs(sideBySide[0].x - sideBySide[1].x) < 100 || Math.abs(again[0].x - again[1].x) < 100)) {
    fail(page, 'the overlay button does not put the pages of a pair on one another and back');
  }
  return `${entries.length} differences, ${marked} elements marked`;
}

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
         '--disable-component-update', '--disable-sync'],
});
const shot = { view: false, diff: false };
try {
  for (const page of pages) {
    const context = await browser.newContext({ viewport: { width: 1400, height: 1150 } });
    const tab = await context.newPage();
    const errors = [];
    tab.on('console', (message) => message.type() === 'error' && errors.push(message.text()));
    tab.on('pageerror', (error) => errors.push(String(error)));
    // A standalone page asks for nothing beyond its own file.
    const url = pathToFileURL(path.resolve(page.file)).href;
    await tab.route('**/*', (route) => {
      if (route.request().url() === url) {
        return route.continue();
      }
      errors.push(`fetched ${route.request().url()}`);
      return route.abort();
    });
    await tab.goto(url, { waitUntil: 'load' });
    const summary = page.kind === 'view' ? await checkView(page, tab) : await checkDiff(page, tab);
    for (const error of errors) {
      fail(page, `console: ${error}`);
    }
    if (shots && !shot[page.kind]) {
      shot[page.kind] = true;
      await tab.evaluate(() => scrollTo(0, 0));
      await tab.screenshot({ path: path.join(shots, `${page.kind}.png`) });
    }
    console.log(`${page.file}: ${summary}`);
    await context.close();
  }
} finally {
  await browser.close();
}
for (const failure of failures) {
  console.error(`check_pages: ${failure}`);
}
console.log(`${pages.length - new Set(failures.map((f) => f.split(': ')[0])).size} passed, ` +
            `${new Set(failures.map((f) => f.split(': ')[0])).size} failed`);
process.exit(failures.length ? 1 : 0);
