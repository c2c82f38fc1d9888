-- A large school's accounts, written straight into a school database for the accountancy
-- benchmark: 5,000 active students (classes 1-10, sections A-C, with guardians), the five
-- standard fee types, 200 class structures, 5 academic years and 50,000 bills (10 a student,
-- a third each unpaid, partial and paid, issued over the past year) with about 120,000 lines.
-- Run with the sqlite3 shell after `.parameter set @school <id>`; the school must exist.
PRAGMA foreign_keys = ON;
BEGIN;

INSERT INTO students (school_id, full_name, roll_number, class, section, guardian_name, guardian_phone, status)
SELECT @school,
       (SELECT value FROM json_each('["Ram","Sita","Hari","Gita","Shyam","Asha","Bikash","Maya","Suman","Nabin"]')
         WHERE key = n % 10) || ' ' ||
       (SELECT value FROM json_each('["Sharma","Thapa","Rai","Gurung","Karki","Shrestha","Tamang"]')
         WHERE key = (n / 10) % 7) || ' ' || n,
       'R' || n, CAST(1 + n % 10 AS TEXT), char(65 + (n / 10) % 3),
       'Guardian ' || n, '98' || printf('%08d', n), 'active'
FROM (SELECT value AS n FROM generate_series(1, 5000));

INSERT INTO fee_types (school_id, code, name, default_amount, is_custom, active)
SELECT @school, v.column1, v.column2, v.column3, 0, 1 FROM (VALUES ('ADMISSION','Admission fee',5000),
  ('MONTHLY','Monthly fee (tuition)',2500),('ANNUAL','Annual fee',8000),('TRANSPORT','Transportation fee',1500),
  ('LAB_SIM','Lab sim access (optional)',500)) AS v
WHERE NOT EXISTS (SELECT 1 FROM fee_types WHERE school_id = @school);

-- 5 fee types x 10 classes x (class-wide, A, B, C) = 200 structures, tagged with the current year.
INSERT INTO fee_structures (school_id, fee_type_id, class_label, section, amount, academic_year, active)
SELECT @school, ft.id, CAST(c.value AS TEXT), NULLIF(s.value, ''), ft.default_amount + 100 * c.value, '2082/83', 1
FROM fee_types ft, generate_series(1, 10) AS c, json_each('["","A","B","C"]') AS s
WHERE ft.school_id = @school
ORDER BY c.value, s.key, ft.id;

INSERT INTO academic_years (school_id, label, is_current, rolled_from)
SELECT @school, (2078 + n) || '/' || printf('%02d', (79 + n) % 100), n = 4,
       CASE WHEN n = 0 THEN NULL ELSE (2077 + n) || '/' || printf('%02d', (78 + n) % 100) END
FROM (SELECT value AS n FROM generate_series(0, 4));

-- Bill k of student s: two lines, or three for two bills in five; paid in full, in part or not.
CREATE TEMP TABLE bench_bills AS
SELECT s.id AS student_id, s.full_name, s.class || '-' || s.section AS class_label, k,
       s.id * 10 + k AS n, 2500 + 1500 + CASE WHEN (s.id + k) % 5 < 2 THEN 8000 ELSE 0 END AS amount
FROM students s, (SELECT value AS k FROM generate_series(0, 9))
WHERE s.school_id = @school;

INSERT INTO fee_invoices (school_id, invoice_no, student_name, class_label, description, amount, status,
                          issued_at, paid_at, student_id, amount_paid, discount_type, discount_value,
                          discount_reason, due_at, academic_year)
SELECT @school, 'INV-' || printf('%08d', n), full_name, class_label,
       CASE WHEN (student_id + k) % 5 < 2 THEN 'Monthly fee (tuition), Transportation fee, Annual fee'
            ELSE 'Monthly fee (tuition), Transportation fee' END,
       amount, CASE n % 3 WHEN 0 THEN 'unpaid' WHEN 1 THEN 'partial' ELSE 'paid' END,
       datetime('now', '-' || (n * 7919 % 31536000) || ' seconds'),
       CASE WHEN n % 3 = 2 THEN datetime('now', '-' || (n * 7919 % 31536000) || ' seconds', '+1 hour') END,
       student_id, CASE n % 3 WHEN 0 THEN 0 WHEN 1 THEN 1000 ELSE amount END,
       NULL, 0, NULL, date('2026-01-01', '+' || (n % 365) || ' days'), '2082/83'
FROM bench_bills ORDER BY n;

INSERT INTO fee_invoice_lines (invoice_id, school_id, fee_type_id, description, amount)
SELECT fi.id, @school, ft.id, ft.name, ft.default_amount
FROM fee_invoices fi
JOIN json_each('["MONTHLY","TRANSPORT","ANNUAL"]') AS l
JOIN fee_types ft ON ft.school_id = @school AND ft.code = l.value
WHERE fi.school_id = @school AND (l.key < 2 OR fi.amount > 4000)
ORDER BY fi.id, l.key;

DROP TABLE bench_bills;
COMMIT;
