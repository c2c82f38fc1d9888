// The accountancy page: bills and payments, the fee catalogue and structures, the year rollover,
// the ledger and the reminder drafts, in five tabs.
import { showMessage } from '../../app/dialog.js';
import { byId } from '../../app/dom.js';
import { wireBills, renderFeeLineChecks } from './bills.page.js';
import { wireCatalog } from './catalog.page.js';
import { wireLedger } from './ledger.page.js';
import { accountancyPage, tabs } from './markup.js';
import { errorText } from './model.js';
import { seedFeeTypes } from './queries.js';
import { createState } from './state.js';

export function template(data, ctx) {
  return accountancyPage(ctx.modules);
}

/**
 * Wires the five tabs and their dialogs, then, in the background, seeds the fee types and loads
 * them and the bills. A failed seeding is reported and loads nothing.
 * @param {HTMLElement} root
 * @param {unknown} data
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
      await seedFeeTypes(ctx.schoolId);
    } catch (error) {
      if (ctx.isCurrent()) showMessage(`Accountancy failed to start: ${errorText(error)}`, 'error');
      return;
    }
    // Side by side: the bill list need not wait for the fee-line checkboxes.
    await Promise.all([catalog.loadFeeTypes(), bills.loadBills()]);
  })();
}

export { attachAccountancy as attach };
