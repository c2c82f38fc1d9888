// The accountancy page: bills and payments, the fee catalogue and structures, the year rollover,
// the ledger and the reminder drafts, in five tabs.
import { showMessage } from '../../app/dialog.js';
import { byId } from '../../app/dom.js';
import { pendingRead } from '../../app/pendingRead.js';
import { textOrJson } from '../../native/errorText.js';
import { wireBills, renderFeeLineChecks } from './bills.page.js';
import { wireCatalog } from './catalog.page.js';
import { wireLedger } from './ledger.page.js';
import { accountancyPage, tabs } from './markup.js';
import { readFirstBills } from './bills.list.js';
import { feeTypes, seedFeeTypes } from './queries.js';
import { createState } from './state.js';

/**
 * The route's data: the standard fee types seeded, then the fee types and the first bills read
 * side by side (the bill list need not wait for the fee-line checkboxes), all handed on pending
 * so the lists show their loading text at once. A failed seeding reads nothing more.
 * @param {import('../../app/router.js').PageContext} ctx
 */
export function load(ctx) {
  const seeded = pendingRead(seedFeeTypes(ctx.schoolId));
  return {
    seeded,
    feeTypes: pendingRead(seeded.then(() => feeTypes(ctx.schoolId))),
    bills: pendingRead(seeded.then(() => readFirstBills(ctx))),
  };
}

export function template(data, ctx) {
  return accountancyPage(ctx.modules);
}

/**
 * Wires the five tabs and their dialogs, then draws the fee types and the bills `load` is
 * reading. A failed seeding is reported and draws nothing.
 * @param {HTMLElement} root
 * @param {ReturnType<typeof load>} data
 * @param {import('../../app/router.js').PageContext} ctx
 */
export function attachAccountancy(root, data, ctx) {
  const state = createState();
  const catalog = wireCatalog(ctx, state, { onFeeTypes: (types) => renderFeeLineChecks(byId('invLineChecks'), types) });
  const bills = wireBills(ctx, state, { loadFeeTypes: catalog.loadFeeTypes });
  const ledger = wireLedger(ctx, state);
  const loaders = {
    ledger: ledger.loadLedger,
    catalog: catalog.loadFeeTypes,
    structures: catalog.loadFeeStructures,
    reminders: ledger.loadReminders,
  };

  /** Marks the clicked tab, shows its panel alone and loads its data (the bills tab keeps its list). */
  function showAccountancyTab(button) {
    const chosen = tabs.find((t) => t.tab === button.dataset.tab) ?? tabs[0];
    for (const tabButton of byId('acctTabs').querySelectorAll('.acct-tab')) tabButton.classList.toggle('active', tabButton === button);
    for (const t of tabs) byId(t.panel).hidden = t !== chosen;
    loaders[chosen.tab]?.();
  }

  byId('acctTabs').addEventListener('click', (event) => {
    const button = event.target.closest('.acct-tab');
    if (button) showAccountancyTab(button);
  });

  (async () => {
    try {
      await ctx.when(data.seeded);
    } catch (error) {
      showMessage(`Accountancy failed to start: ${textOrJson(error)}`, 'error');
      return;
    }
    await Promise.all([catalog.loadFeeTypes(data.feeTypes), bills.loadBills(data.bills)]);
  })();
}

export { attachAccountancy as attach };
