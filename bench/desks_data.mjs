// A large school's desks as SQL for the sqlite3 tool: books and loans, gate entries, canteen items
// and sales, bus routes and riders. Counts are parameters; rows are generated inside SQLite.

/**
 * @param {number} schoolId
 * @param {{books: number, loans: number, gate: number, items: number, sales: number, routes: number, riders: number}} n
 */
export function desksSql(schoolId, n) {
  const s = Number(schoolId);
  const seq = (count) => `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${Number(count)})`;
  // One loan in five is still out; each book has five copies, so no count goes below zero.
  return `BEGIN;
${seq(n.books)} INSERT INTO library_books (school_id, title, author, copies, available)
  SELECT ${s}, 'Book ' || printf('%06d', i), 'Author ' || (i % 700), 5, 5 FROM n;
CREATE TEMP TABLE bench_books (k INTEGER PRIMARY KEY, id INTEGER);
INSERT INTO bench_books SELECT row_number() OVER (ORDER BY id), id FROM library_books WHERE school_id = ${s};
${seq(n.loans)} INSERT INTO library_issues (school_id, book_id, borrower_name, issued_at, returned_at, status)
  SELECT ${s}, (SELECT id FROM bench_books WHERE k = 1 + (i % ${Number(n.books)})), 'Borrower ' || i,
         datetime('2026-01-01', '+' || (i % 300) || ' days', '+' || (i % 1440) || ' minutes'),
         CASE WHEN i % 5 = 0 THEN NULL ELSE datetime('2026-11-01') END,
         CASE WHEN i % 5 = 0 THEN 'issued' ELSE 'returned' END FROM n;
UPDATE library_books SET available = copies - (SELECT COUNT(*) FROM library_issues i WHERE i.book_id = library_books.id AND i.status = 'issued')
  WHERE school_id = ${s};
${seq(n.gate)} INSERT INTO gate_logs (school_id, person_type, person_name, purpose, direction, logged_at)
  SELECT ${s}, CASE i % 3 WHEN 0 THEN 'visitor' WHEN 1 THEN 'student' ELSE 'staff' END, 'Person ' || i,
         CASE WHEN i % 4 = 0 THEN NULL ELSE 'Purpose ' || (i % 50) END, CASE WHEN i % 2 = 0 THEN 'in' ELSE 'out' END,
         datetime('2025-01-01', '+' || i || ' minutes') FROM n;
${seq(n.items)} INSERT INTO canteen_items (school_id, name, price, stock)
  SELECT ${s}, 'Item ' || printf('%05d', i), (i % 90) + 0.5, 1000000 FROM n;
CREATE TEMP TABLE bench_items (k INTEGER PRIMARY KEY, id INTEGER);
INSERT INTO bench_items SELECT row_number() OVER (ORDER BY id), id FROM canteen_items WHERE school_id = ${s};
${seq(n.sales)} INSERT INTO canteen_sales (school_id, item_id, qty, total, sold_at)
  SELECT ${s}, (SELECT id FROM bench_items WHERE k = 1 + (i % ${Number(n.items)})), 1 + (i % 3), 10.5, datetime('2025-06-01', '+' || i || ' minutes') FROM n;
${seq(n.routes)} INSERT INTO transport_routes (school_id, route_name, vehicle, driver_name, capacity)
  SELECT ${s}, 'Route ' || printf('%04d', i), 'KA-' || i, 'Driver ' || i, 40 FROM n;
CREATE TEMP TABLE bench_routes (k INTEGER PRIMARY KEY, id INTEGER);
INSERT INTO bench_routes SELECT row_number() OVER (ORDER BY id), id FROM transport_routes WHERE school_id = ${s};
${seq(n.riders)} INSERT INTO transport_students (school_id, route_id, student_name, stop_name)
  SELECT ${s}, (SELECT id FROM bench_routes WHERE k = 1 + (i % ${Number(n.routes)})), 'Rider ' || i, 'Stop ' || (i % 80) FROM n;
COMMIT;
`;
}
