// SPDX-License-Identifier: MIT
// Scores a site with the public HTTP Observatory's own scanner and grader
// (the npm package @mdn/mdn-http-observatory, installed apart). The site's
// name is resolved to 127.0.0.1, and its ports 443 and 80 are taken to the
// given loopback ports, so that a local nginx is what gets scanned, redirects
// to https://NAME/ included. Start node with NODE_EXTRA_CA_CERTS naming the
// certificate authority of the site's certificate.
//   node observatory.mjs PACKAGE_FOLDER HOSTNAME HTTPS_PORT HTTP_PORT
// Prints the score and grade, then each test's result and modifier.
import dns from "node:dns";
import net from "node:net";
import path from "node:path";
import { pathToFileURL } from "node:url";

const [packageFolder, hostname, httpsPort, httpPort] = process.argv.slice(2);
if (!packageFolder || !hostname || !httpsPort || !httpPort) {
  console.error("usage: node observatory.mjs PACKAGE_FOLDER HOSTNAME HTTPS_PORT HTTP_PORT");
  process.exit(2);
}

const ports = { 443: Number(httpsPort), 80: Number(httpPort) };
const socketConnect = net.Socket.prototype.connect;
net.Socket.prototype.connect = function (...args) {
  const options = Array.isArray(args[0]) ? args[0][0] : args[0];
  if (options && typeof options === "object" && ports[Number(options.port)] &&
      (options.host === hostname || options.servername === hostname)) {
    options.port = ports[Number(options.port)];
  }
  return socketConnect.apply(this, args);
};

const systemLookup = dns.lookup;
dns.lookup = (name, options, callback) => {
  if (typeof options === "function") {
    callback = options;
    options = {};
  }
  if (name !== hostname) {
    return systemLookup(name, options, callback);
  }
  if (options && options.all) {
    return process.nextTick(callback, null, [{ address: "127.0.0.1", family: 4 }]);
  }
  return process.nextTick(callback, null, "127.0.0.1", 4);
};

const scanner = pathToFileURL(path.join(packageFolder, "src", "scanner", "index.js"));
const { scan } = await import(scanner.href);
try {
  const result = await scan(hostname);
  console.log(`score ${result.scan.score}, grade ${result.scan.grade}, ` +
              `${result.scan.testsPassed} of ${result.scan.testsQuantity} tests passed`);
  for (const [name, test] of Object.entries(result.tests)) {
    const modifier = test.scoreModifier > 0 ? `+${test.scoreModifier}` : `${test.scoreModifier}`;
    console.log(`  ${name.padEnd(32)} ${String(test.result).padEnd(52)} ${modifier}`);
  }
} catch (e) {
  console.log(`the scan failed: ${e.message}`);
  process.exit(1);
}
