// Runs the update-site stand-in as its own process, for tests that are not written in JavaScript.
//
//   node tests/stand-ins/update-site/cli.mjs [--port N] [--http-port N] [--log FILE] [--rules FILE] [--dir DIR]
//
// Prints one JSON line once it listens: {"host", "origin", "httpOrigin", "port", "httpPort",
// "caFile"}, then serves until its standard input closes (so it ends with the test that started
// it) or it receives SIGTERM or SIGINT. Requests are appended to the --log file as JSON lines;
// the --rules file holds a JSON array of rules (see server.mjs), read again on every request.
import { parseStandInArgs, serveUntilInputCloses } from '../common/cli.mjs';
import { startUpdateSite } from './server.mjs';

const { values, common } = parseStandInArgs({ 'http-port': { type: 'string' } });
const site = await startUpdateSite({ ...common, httpPort: values['http-port'] ? Number(values['http-port']) : 0 });

serveUntilInputCloses(site, {
  host: site.host,
  origin: site.origin,
  httpOrigin: site.httpOrigin,
  port: site.port,
  httpPort: site.httpPort,
  caFile: site.caFile,
});
