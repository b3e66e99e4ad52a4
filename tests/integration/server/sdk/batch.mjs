// Sends one batch through the record server's own JavaScript client and prints what came back as
// one line of JSON: {status, message, results}. Arguments: server URL; the requests as JSON
// ([{collection, body}], each a create); the token comes in PB_TOKEN, the client's package folder in
// PB_SDK_DIR.
import { pathToFileURL } from "node:url";

const { default: PocketBase } = await import(pathToFileURL(`${process.env.PB_SDK_DIR}/dist/pocketbase.es.mjs`).href);

const [url, requests] = process.argv.slice(2);
const pb = new PocketBase(url);
pb.authStore.save(process.env.PB_TOKEN || "", null);
const batch = pb.createBatch();
for (const r of JSON.parse(requests)) batch.collection(r.collection).create(r.body);
try {
  const results = await batch.send();
  console.log(JSON.stringify({ status: 200, results }));
} catch (e) {
  console.log(JSON.stringify({ status: e.status, message: e.response?.message ?? String(e) }));
}
