// Transport's SQL: routes and their riders, added only. Every write carries the signed-in school.
import { executeStatement, schoolRows } from '../../native/database.js';
import { newRowId } from '../../native/rowIds.js';

export const routes = schoolRows('SELECT * FROM transport_routes WHERE school_id=? ORDER BY route_name');

export const riders = schoolRows(
  'SELECT t.*, r.route_name FROM transport_students t JOIN transport_routes r ON r.id=t.route_id WHERE t.school_id=? ORDER BY r.route_name',
);

/** @param {{name: string, vehicle: string|null, driver: string|null, capacity: number}} route */
export async function addRoute(schoolId, route) {
  return executeStatement(
    `INSERT INTO transport_routes (id, school_id, route_name, vehicle, driver_name, capacity) VALUES (${newRowId('transport_routes')},?,?,?,?,?)`,
    [schoolId, route.name, route.vehicle, route.driver, route.capacity],
  );
}

/**
 * Adds a rider to one of the school's routes. A route id of another school stores nothing: the
 * insert takes the route only when it belongs to the school, and answers 0 rows changed otherwise.
 * @param {{routeId: number, studentName: string, stop: string|null}} rider
 */
export async function addRider(schoolId, rider) {
  return executeStatement(
    `INSERT INTO transport_students (id, school_id, route_id, student_name, stop_name)
     SELECT ${newRowId('transport_students')}, ?, id, ?, ? FROM transport_routes WHERE id = ? AND school_id = ?`,
    [schoolId, rider.studentName, rider.stop, rider.routeId, schoolId],
  );
}
