// The message dialog: its buttons, answers, focus, titles, text-only content and look.
import assert from 'node:assert/strict';

import { computed, openDialogs, render, signIn, useShellApp } from './shell-support.js';

const app = useShellApp({
  async ready(app) {
    await signIn(app, { name: 'Green Valley High' });
    await render(app.page, 'dashboard');
  },
});

/** Starts showMessage on the page; the answer is kept in window.answers[key]. */
function show(page, key, message, kind, options) {
  return page.evaluate(
    ({ key, message, kind, options }) => {
      window.answers ??= {};
      window.shell.showMessage(message, kind, options).then((answer) => (window.answers[key] = answer));
    },
    { key, message, kind, options },
  );
}

const answer = (page, key) =>
  page.waitForFunction((k) => window.answers && k in window.answers, key).then(() => page.evaluate((k) => window.answers[k], key));

app.test('a message without options has only ACKNOWLEDGE, focused, and answers false', async ({ page }) => {
  await show(page, 'plain', 'Saved.');
  assert.deepEqual(await openDialogs(page), [
    {
      title: 'SYSTEM_MESSAGE',
      titleClass: 'tessary-modal-title info',
      message: 'Saved.',
      buttons: [{ label: 'ACKNOWLEDGE', className: 'tessary-modal-btn tessary-modal-btn-ack', focused: true }],
      elementsInside: 0,
    },
  ]);
  await page.click('.tessary-modal-btn-ack');
  assert.equal(await answer(page, 'plain'), false);
  assert.deepEqual(await openDialogs(page), []);
});

app.test('a question focuses its action button above ACKNOWLEDGE; only that button answers true', async ({ page }) => {
  const ways = [
    ['action button', '.tessary-modal-btn-action', true],
    ['acknowledge button', '.tessary-modal-btn-ack', false],
    ['the dark overlay', { selector: '.tessary-modal-overlay', position: { x: 5, y: 5 } }, false],
  ];
  for (const [way, target, expected] of ways) {
    await show(page, way, 'Delete this bill?', 'info', { actionLabel: 'DELETE', acknowledgeLabel: 'CANCEL' });
    const [dialog] = await openDialogs(page);
    assert.deepEqual(
      dialog.buttons,
      [
        { label: 'DELETE', className: 'tessary-modal-btn tessary-modal-btn-action', focused: true },
        { label: 'CANCEL', className: 'tessary-modal-btn tessary-modal-btn-ack', focused: false },
      ],
      way,
    );
    const [actionBox, ackBox] = await Promise.all(['.tessary-modal-btn-action', '.tessary-modal-btn-ack'].map((s) => page.locator(s).boundingBox()));
    assert.ok(actionBox.y + actionBox.height <= ackBox.y, `${way}: the action button stands above`);

    // Clicks inside the box but on no button change nothing.
    await page.click('.tessary-modal-message');
    await page.click('.tessary-modal-title');
    assert.equal((await openDialogs(page)).length, 1, way);

    if (typeof target === 'string') await page.click(target);
    else await page.click(target.selector, { position: target.position });
    assert.equal(await answer(page, way), expected, way);
    assert.deepEqual(await openDialogs(page), [], way);
  }
});

app.test('titles: a blank title gives the kind\'s default, a given one is trimmed', async ({ page }) => {
  const cases = [
    ['info', undefined, 'SYSTEM_MESSAGE', 'info'],
    ['success', undefined, 'SYSTEM_MESSAGE // SUCCESS', 'success'],
    ['error', undefined, 'SYSTEM_MESSAGE // ERROR', 'error'],
    ['error', '   ', 'SYSTEM_MESSAGE // ERROR', 'error'],
    ['success', '  Backup done  ', 'Backup done', 'success'],
    ['warning', undefined, 'SYSTEM_MESSAGE', 'info'],
    [undefined, '', 'SYSTEM_MESSAGE', 'info'],
  ];
  for (const [kind, title, shownTitle, shownKind] of cases) {
    await page.evaluate(({ kind, title }) => {
      window.shell.showMessage('x', kind, title === undefined ? undefined : { title });
    }, { kind, title });
    const [dialog] = await openDialogs(page);
    assert.equal(dialog.title, shownTitle, `${kind} ${title}`);
    assert.equal(dialog.titleClass, `tessary-modal-title ${shownKind}`, `${kind} ${title}`);
    await page.click('.tessary-modal-btn-ack');
  }
});

app.test('markup in a message, title or label is shown as text and never runs; line breaks stay', async ({ page }) => {
  const hostile = '<img src=x onerror="window.__ran=1"><b>bold</b> & "quotes"';
  const message = `${hostile}\n\nSecond paragraph`;
  await show(page, 'markup', message, 'error', { title: hostile, actionLabel: hostile, acknowledgeLabel: '<i>no</i>' });
  const [dialog] = await openDialogs(page);
  assert.equal(dialog.message, message);
  assert.equal(dialog.title, hostile);
  assert.deepEqual(dialog.buttons.map((b) => b.label), [hostile, '<i>no</i>']);
  assert.equal(dialog.elementsInside, 0);
  assert.equal(await page.evaluate(() => window.__ran), undefined);

  // pre-line keeps the blank line: the rendered text has it, and the box is three lines high.
  assert.equal(await computed(page, '.tessary-modal-message', 'white-space'), 'pre-line');
  const lines = await page.evaluate(() => {
    const el = document.querySelector('.tessary-modal-message');
    return { text: el.innerText, height: el.getBoundingClientRect().height, lineHeight: parseFloat(getComputedStyle(el).lineHeight) };
  });
  assert.match(lines.text, /quotes"\n\nSecond paragraph$/);
  assert.ok(lines.height >= 3 * lines.lineHeight - 1, `height ${lines.height}`);
  await page.click('.tessary-modal-btn-ack');
  assert.equal(await answer(page, 'markup'), false);
});

app.test('dialogs stack on the body, outside the page root, and survive a route change', async ({ page }) => {
  await show(page, 'first', 'First');
  await show(page, 'second', 'Second', 'success');
  await render(page, 'gate');
  assert.equal(await page.locator('#pageTitle').textContent(), 'gate');
  assert.deepEqual((await openDialogs(page)).map((d) => d.message), ['First', 'Second']);
  assert.equal(await page.evaluate(() => document.querySelector('#app .tessary-modal-overlay')), null);
  // The later dialog lies on top: the middle of the screen is its box.
  const onTop = await page.evaluate(() => {
    const overlays = document.querySelectorAll('.tessary-modal-overlay');
    return document.elementFromPoint(innerWidth / 2, innerHeight / 2).closest('.tessary-modal-overlay') === overlays[1];
  });
  assert.equal(onTop, true);
  await page.click('.tessary-modal-overlay:last-child .tessary-modal-btn-ack');
  assert.equal(await answer(page, 'second'), false);
  assert.equal('first' in (await page.evaluate(() => window.answers)), false);
  await page.click('.tessary-modal-btn-ack');
  assert.equal(await answer(page, 'first'), false);
});

app.test('the dialog looks as its rules say', async ({ page }) => {
  await show(page, 'look', 'Look', 'info', { actionLabel: 'CONFIRM' });
  const rules = [
    ['.tessary-modal-overlay', 'position', 'fixed'],
    ['.tessary-modal-overlay', 'z-index', '9999'],
    ['.tessary-modal-overlay', 'background-color', 'rgba(5, 7, 10, 0.75)'],
    ['.tessary-modal-overlay', 'backdrop-filter', 'blur(6px)'],
    ['.tessary-modal-overlay', 'justify-content', 'center'],
    ['.tessary-modal-overlay', 'align-items', 'center'],
    ['.tessary-modal-box', 'max-width', '420px'],
    ['.tessary-modal-box', 'padding-top', '28px'],
    ['.tessary-modal-box', 'border-radius', '8px'],
    ['.tessary-modal-box', 'border-top-color', 'rgba(0, 242, 255, 0.3)'],
    ['.tessary-modal-box', 'background-color', 'rgba(16, 20, 26, 0.95)'],
    ['.tessary-modal-title', 'font-size', '11px'],
    ['.tessary-modal-title', 'text-transform', 'uppercase'],
    ['.tessary-modal-title', 'margin-bottom', '14px'],
    ['.tessary-modal-message', 'font-size', '14px'],
    ['.tessary-modal-message', 'margin-bottom', '24px'],
    ['.tessary-modal-actions', 'flex-direction', 'column'],
    ['.tessary-modal-actions', 'row-gap', '10px'],
    ['.tessary-modal-btn-action', 'background-color', 'rgb(0, 242, 255)'],
    ['.tessary-modal-btn-action', 'color', 'rgb(0, 54, 58)'],
    ['.tessary-modal-btn-action', 'font-weight', '800'],
    // Beside an action, acknowledging is the quiet choice.
    ['.tessary-modal-btn-ack', 'background-color', 'rgba(0, 0, 0, 0)'],
    ['.tessary-modal-btn-ack', 'color', 'rgb(185, 202, 203)'],
    ['.tessary-modal-btn-ack', 'border-top-color', 'rgb(58, 73, 75)'],
    ['.tessary-modal-btn-ack', 'box-shadow', 'none'],
  ];
  for (const [selector, property, expected] of rules) {
    assert.equal(await computed(page, selector, property), expected, `${selector} ${property}`);
  }
  await page.click('.tessary-modal-btn-ack');

  // Alone, ACKNOWLEDGE is the filled button; title colours follow the kind.
  const kinds = [
    ['info', 'rgb(0, 242, 255)'],
    ['success', 'rgb(0, 227, 131)'],
    ['error', 'rgb(255, 92, 92)'],
  ];
  for (const [kind, colour] of kinds) {
    await show(page, `kind-${kind}`, kind, kind);
    assert.equal(await computed(page, '.tessary-modal-title', 'color'), colour, kind);
    assert.equal(await computed(page, '.tessary-modal-btn-ack', 'background-color'), 'rgb(0, 242, 255)', kind);
    await page.click('.tessary-modal-btn-ack');
  }
});

app.test('screenshots of the four dialog kinds over a page', async ({ page }) => {
  const kinds = [
    ['info', 'Settings saved. The new accent applies after the next page.', 'info', undefined],
    ['success', 'Your School Code: TESSARY-4821\n\nSave this School Code — it is permanent and never changes.', 'success', undefined],
    ['error', 'ERROR: "UNIQUE constraint failed: students.admission_no"', 'error', undefined],
    ['confirm', 'Delete the bill of Riya Sharma? This cannot be undone.', 'info', { title: 'CONFIRM_DELETE', actionLabel: 'DELETE', acknowledgeLabel: 'CANCEL' }],
  ];
  for (const [name, message, kind, options] of kinds) {
    await show(page, `shot-${name}`, message, kind, options);
    await page.mouse.move(0, 0);
    await app.screenshot(`shell-dialog-${name}`);
    await page.click('.tessary-modal-btn-ack');
  }
});
