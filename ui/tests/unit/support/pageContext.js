// A page context as the router gives it, for pages tested without the router: `leave()` makes the
// render no longer current, after which `when` drops what arrives, as the router's guard does.

/**
 * @param {object} [fields] more fields of the context (schoolId, schoolName, changed, …)
 * @returns {{ctx: object, leave: () => void}}
 */
export function pageContext(fields = {}) {
  let current = true;
  const isCurrent = () => current;
  const when = (work) =>
    new Promise((resolve, reject) => {
      Promise.resolve(work).then(
        (value) => isCurrent() && resolve(value),
        (error) => isCurrent() && reject(error),
      );
    });
  return { ctx: { schoolId: 7, changed() {}, ...fields, isCurrent, when }, leave: () => (current = false) };
}
