// Runs the cloud stand-in as its own process, for tests that are not written in JavaScript.
//
//   node tests/stand-ins/cloud/cli.mjs [--port N] [--anon-key K] [--service-key K]
//                                      [--log FILE] [--rules FILE] [--dir DIR]
//
// Prints one JSON line once it listens and its database runs: {"url", "port", "caFile", "anonKey",
// "serviceKey"}, then serves until its standard input closes (so it ends with the test that
// started it) or it receives SIGTERM or SIGINT. Requests are appended to the --log file as JSON
// lines; the --rules file holds a JSON array of fault rules (see server.mjs), read again on every
// request.
import { parseStandInArgs, serveUntilInputCloses } from '../common/cli.mjs';
import { startCloudStandIn } from './server.mjs';

const { values, common } = parseStandInArgs({ 'anon-key': { type: 'string' }, 'service-key': { type: 'string' } });
const cloud = await startCloudStandIn({ ...common, anonKey: values['anon-key'], serviceKey: values['service-key'] });

// The database starts before the line is printed, so no test's first request waits for it.
await cloud.ready();
serveUntilInputCloses(cloud, {
  url: cloud.url,
  port: cloud.port,
  caFile: cloud.caFile,
  anonKey: cloud.anonKey,
  serviceKey: cloud.serviceKey,
});
